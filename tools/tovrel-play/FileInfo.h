// What the player knows of a file before playing it: its kind (MP3, Ogg Vorbis, WAV), stream
// format, duration and tags; or why the player refuses it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "ToolStatus.h"
#include "engine/EngineTypes.h"

// Prints a block of lines about one file (host path, shown as given). kStatusOk for a file the
// player can play; otherwise the failure's status, with its reason on the block's line.
ToolStatus PrintFileInfo(std::ostream& out, const std::filesystem::path& hostPath);

// Why the player's engine refuses a file (device path), in a few words: the engine's own reason
// from opening it (see DescribeRefusal).
std::string WhyRefused(const std::u16string& devicePath);
// Why the engine refused a file, in words: the engine's reason, with a WAV file's format tag
// where its format is one the player cannot play.
std::string DescribeRefusal(const std::u16string& devicePath, const OpenFailure& why);
