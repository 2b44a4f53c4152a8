// Decoding speed: the player's input path (FileSource, frame sync, Mp3Decoder) against the bare
// libmad loop with the same conversion, alternating, in one run.
#pragma once

#include <filesystem>

// Prints the times and the ratio (reference time / player time; target >= 0.97). False if
// either decode failed or their PCM differed.
bool RunDecodeBench(const std::filesystem::path& mp3, int rounds);
