#include "decoders/Mp3PcmConversion.h"

namespace {

constexpr std::int32_t kMax = 0x0FFFFFFF;   // just under 1.0 in 4.28 fixed point
constexpr std::int32_t kMin = -0x10000000;  // -1.0
constexpr int kShift = 28 + 1 - 16;         // fraction bits + sign - output bits
constexpr std::int32_t kDropped = (1 << kShift) - 1;

std::int32_t g_residual[2] = {0, 0};

inline std::int32_t Convert(mad_fixed_t sample, std::int32_t& residual) {
    // Two's-complement wrap-around, as the 32-bit device arithmetic does.
    const auto v =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(sample) + static_cast<std::uint32_t>(residual));
    // The residual chains one sample to the next, so its common path is kept short: within
    // range, the dropped bits are the residual and the rest is the sample. Clipping is rare and
    // off that path.
    if (__builtin_expect(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(kMin) >
                             static_cast<std::uint32_t>(kMax) - static_cast<std::uint32_t>(kMin),
                         0)) {
        const std::int32_t q = (v > kMax ? kMax : kMin) & ~kDropped;
        // The residual comes from the unclipped value, so a clipped excess feeds the next sample.
        residual = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(q));
        return q >> kShift;
    }
    residual = v & kDropped;
    return v >> kShift;
}

inline void Store(std::uint8_t* out, std::int32_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

void ConvertMadPcm(const mad_fixed_t* left, const mad_fixed_t* right, std::size_t count, std::uint8_t* out,
                   std::int32_t residual[2]) {
    std::int32_t r0 = residual[0];
    if (right == nullptr) {
        for (std::size_t i = 0; i < count; ++i, out += 2) Store(out, Convert(left[i], r0));
    } else {
        std::int32_t r1 = residual[1];
        for (std::size_t i = 0; i < count; ++i, out += 4) {
            Store(out, Convert(left[i], r0));
            Store(out + 2, Convert(right[i], r1));
        }
        residual[1] = r1;
    }
    residual[0] = r0;
}

std::int32_t* Mp3Residuals() { return g_residual; }
