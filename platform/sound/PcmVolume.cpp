/*
 * Holds the process-wide device volume and scales little-endian PCM in place by it: each sample is
 * read, widened to a signed value, multiplied by level/0xFFFF in 64-bit arithmetic and stored back
 * at the same width and position.
 */
#include "sound/PcmVolume.h"

namespace wave {
namespace {

// The 64-bit product cannot overflow even for 32-bit samples, and the division truncates toward
// zero.
std::int64_t Scale(std::int64_t sample, unsigned level) {
    return sample * static_cast<std::int64_t>(level) / 0xFFFF;
}

}  // namespace

std::atomic<unsigned>& DeviceVolume() {
    // A function-local static, so it starts at 0xFFFF (unchanged) on first use.
    static std::atomic<unsigned> level{0xFFFFu};
    return level;
}

void ScaleInPlace(std::uint8_t* data, std::size_t bytes, unsigned bits, unsigned level) {
    level &= 0xFFFFu;
    if (level == 0xFFFFu) return;
    std::uint8_t* to = data;
    const std::uint8_t* from = data;
    switch (bits) {
        case 8:
            for (std::size_t i = 0; i < bytes; ++i)
                to[i] = static_cast<std::uint8_t>(Scale(from[i] - 128, level) + 128);
            break;
        case 16:
            // A trailing partial sample stays untouched.
            for (std::size_t i = 0; i + 2 <= bytes; i += 2) {
                auto s = static_cast<std::int16_t>(from[i] | from[i + 1] << 8);
                auto v = static_cast<std::uint16_t>(Scale(s, level));
                to[i] = static_cast<std::uint8_t>(v);
                to[i + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            break;
        case 24:
            for (std::size_t i = 0; i + 3 <= bytes; i += 3) {
                std::int32_t s = from[i] | from[i + 1] << 8 | from[i + 2] << 16;
                // Sign-extends bit 23 into a negative value.
                if (s & 0x800000) s -= 0x1000000;
                auto v = static_cast<std::uint32_t>(Scale(s, level));
                for (int k = 0; k < 3; ++k) to[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
            }
            break;
        case 32:
            for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
                std::uint32_t u = static_cast<std::uint32_t>(from[i]) | from[i + 1] << 8 | from[i + 2] << 16 |
                                  static_cast<std::uint32_t>(from[i + 3]) << 24;
                auto v = static_cast<std::uint32_t>(Scale(static_cast<std::int32_t>(u), level));
                for (int k = 0; k < 4; ++k) to[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
            }
            break;
        // Other widths pass through unscaled.
        default:
            break;
    }
}

}  // namespace wave
