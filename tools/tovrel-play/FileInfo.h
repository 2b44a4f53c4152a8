// What the player knows of a file before playing it: its kind (MP3, Ogg Vorbis, WAV), stream
// format, duration and tags; or why the player refuses it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "ToolStatus.h"

// Prints a block of lines about one file (host path, shown as given). kStatusOk for a file the
// player can play; otherwise the failure's status, with its reason on the block's line.
ToolStatus PrintFileInfo(std::ostream& out, const std::filesystem::path& hostPath);

// Why the player's engine refuses a file that exists and can be read (device path), in a few
// words: empty, a WAV or Ogg file it cannot play and why, MP3-like without frames, or of no
// known kind.
std::string WhyRefused(const std::u16string& devicePath);
