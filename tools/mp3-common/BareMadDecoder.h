// The reference MP3 decode: a bare libmad loop over a whole stream in memory, libmad finding
// the frames itself, with the player's PCM conversion (truncation with error feedback and
// clipping) written out independently here. Tests compare the player's decode with it sample for
// sample; the benchmark measures the player's decode against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "PcmSink.h"

struct BareMadStats {
    std::size_t frames = 0;
    std::size_t recoverableErrors = 0;
    int channels = 0;  // of the last frame decoded
    int sampleRate = 0;
};

// Reads a host file into memory followed by libmad's 8 zero guard bytes. Empty on failure.
std::vector<std::uint8_t> ReadStreamWithGuard(const std::filesystem::path& hostPath);

// Decodes stream (which must end with the 8 guard bytes) frame by frame into sink, starting from
// residual (left/only, right) and leaving the final residuals there.
BareMadStats BareMadDecode(const std::vector<std::uint8_t>& stream, std::int32_t residual[2], PcmSink& sink);
