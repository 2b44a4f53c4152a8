// Decoding an MP3 file to a WAV file through the player's own input path.
#pragma once

#include <filesystem>
#include <string>

#include "Mp3FrameFeeder.h"

// devicePath: the MP3 file; wavPath: a host path. On failure error says why. stats may be null.
bool DecodeMp3ToWav(const std::u16string& devicePath, const std::filesystem::path& wavPath,
                    std::string& error, Mp3FeedStats* stats);
