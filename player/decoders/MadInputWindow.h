// The bytes the MP3 decoder hands to libmad for one frame.
//
// libmad's Layer I and II decoders read a frame's allocations, scale factors and samples without
// looking at where the frame or the buffer ends: a damaged frame, or a free-format frame given a
// small length, makes them read far past both, beyond libmad's 8 guard bytes. What they can read
// is bounded by the formats, counted from the frame's first byte, each field at its widest:
//   Layer I:  header 32 + CRC 16 + 32 subbands x 2 channels x (allocation 4 + scale factor 6)
//             + 12 samples x 32 x 2 x 15 bits                      = 12,208 bits (1,526 bytes)
//   Layer II: header 32 + CRC 16 + 30 subbands x 2 channels x (allocation 4 + selection 2
//             + 3 scale factors x 6) + 12 granules x 30 x 2 x 3 samples x 16 bits
//                                                                    = 36,048 bits (4,506 bytes)
// Layer III reads less from the frame itself (header, CRC, 32 bytes of side information and at
// most 4 x 4,095 bits of main data, about 2.1 KB). So when fewer than that many bytes follow the
// frame start, libmad gets a copy with zeros behind it up to the bound; otherwise the caller's
// bytes, which every read then stays inside. Either way libmad is told the same length and sees
// the same bytes inside it, so sound frames decode exactly as before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t MAD_LAYER1_READ_BITS = 32 + 16 + 32 * 2 * (4 + 6) + 12 * 32 * 2 * 15;
constexpr std::size_t MAD_LAYER2_READ_BITS = 32 + 16 + 30 * 2 * (4 + 2 + 3 * 6) + 12 * 30 * 2 * 3 * 16;
constexpr std::size_t MAD_FRAME_READ_BOUND =
    ((MAD_LAYER1_READ_BITS > MAD_LAYER2_READ_BITS ? MAD_LAYER1_READ_BITS : MAD_LAYER2_READ_BITS) + 7) / 8;
static_assert(MAD_FRAME_READ_BOUND == 4506);

class MadInputWindow {
public:
    // input[0, length) as libmad may read it: valid until the next call.
    const std::uint8_t* Prepare(const std::uint8_t* input, std::size_t length);

private:
    std::array<std::uint8_t, MAD_FRAME_READ_BOUND> copy_{};
};
