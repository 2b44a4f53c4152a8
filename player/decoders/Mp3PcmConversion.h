// libmad's fixed-point samples to signed 16-bit PCM: truncation with first-order error feedback
// and clipping; no dither, no rounding bias.
//
// The decoder keeps one pair of residuals for the whole process (left or only channel, right
// channel): zero at load, carried across frames, calls, Reset, Close and Open, never cleared.
// Only the playback thread converts; at most one runs at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mad.h>

// Converts count sample instants into out (little-endian, interleaved left/right when right is
// not null, else one value per instant), updating residual[0] (and residual[1] for right).
void ConvertMadPcm(const mad_fixed_t* left, const mad_fixed_t* right, std::size_t count, std::uint8_t* out,
                   std::int32_t residual[2]);

// The process-wide residuals the decoder uses. Tests read them to start a reference decode
// from the same state.
std::int32_t* Mp3Residuals();
