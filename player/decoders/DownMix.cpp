/*
 * Builds stereo down-mix coefficients from each channel's speaker bit and applies them in fixed
 * point. FromSpeakers gives each channel a left and a right gain, scales each side to sum to one,
 * and stores the results times 2^24. ForVorbis and ForWave only choose each channel's speaker;
 * ForWave tries the file's mask first and the default mask for the channel count second. Mix
 * multiplies each frame's samples by the coefficients, sums them, rounds, and clamps to 16 bits.
 */
#include "decoders/DownMix.h"

#include <cmath>

namespace {

using namespace speaker;
constexpr double kMinus3dB = 0.70710678118654752;
constexpr std::uint32_t kLeftSide = FRONT_LEFT | BACK_LEFT | FRONT_LEFT_OF_CENTER | SIDE_LEFT;
constexpr std::uint32_t kRightSide = FRONT_RIGHT | BACK_RIGHT | FRONT_RIGHT_OF_CENTER | SIDE_RIGHT;
constexpr std::uint32_t kCentre = FRONT_CENTER | BACK_CENTER;

// Indexed by channel count; entries 0 to 2 are never used, because callers reject fewer than 3
// channels.
constexpr std::uint32_t kDefaultMasks[9] = {
    0,
    0,
    0,
    FRONT_LEFT | FRONT_RIGHT | FRONT_CENTER,
    FRONT_LEFT | FRONT_RIGHT | BACK_LEFT | BACK_RIGHT,
    FRONT_LEFT | FRONT_RIGHT | FRONT_CENTER | BACK_LEFT | BACK_RIGHT,
    FRONT_LEFT | FRONT_RIGHT | FRONT_CENTER | LOW_FREQUENCY | BACK_LEFT | BACK_RIGHT,
    FRONT_LEFT | FRONT_RIGHT | FRONT_CENTER | LOW_FREQUENCY | BACK_CENTER | SIDE_LEFT | SIDE_RIGHT,
    FRONT_LEFT | FRONT_RIGHT | FRONT_CENTER | LOW_FREQUENCY | BACK_LEFT | BACK_RIGHT | SIDE_LEFT | SIDE_RIGHT,
};

std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

}  // namespace

std::optional<DownMix> DownMix::FromSpeakers(int channels,
                                             const std::array<std::uint32_t, MAX_CHANNELS>& where) {
    double left[MAX_CHANNELS] = {}, right[MAX_CHANNELS] = {};
    double leftSum = 0, rightSum = 0;
    for (int c = 0; c < channels; ++c) {
        const std::uint32_t s = where[static_cast<std::size_t>(c)];
        // LOW_FREQUENCY is in no side mask, so an LFE channel keeps 0 on both sides and is
        // dropped.
        const double gain = (s & (FRONT_LEFT | FRONT_RIGHT)) ? 1.0 : kMinus3dB;
        if (s & kLeftSide) left[c] = gain;
        if (s & kRightSide) right[c] = gain;
        // A centre speaker overrides any side gain and feeds both outputs at -3 dB.
        if (s & kCentre) left[c] = right[c] = kMinus3dB;
        leftSum += left[c];
        rightSum += right[c];
    }
    // A side with no speaker would divide by zero. For example, three left-only speakers give
    // rightSum 0, so ForWave falls back to the default mask.
    if (leftSum <= 0 || rightSum <= 0) return std::nullopt;
    DownMix mix;
    mix.channels_ = channels;
    // For L C R: leftSum = 1.7071, giving L = round(0.5858 * 16777216) = 9827937 and C = 6949279,
    // which sum to exactly 2^24.
    const double one = std::ldexp(1.0, COEFFICIENT_BITS);
    for (int c = 0; c < channels; ++c) {
        mix.left_[static_cast<std::size_t>(c)] = std::llround(left[c] / leftSum * one);
        mix.right_[static_cast<std::size_t>(c)] = std::llround(right[c] / rightSum * one);
    }
    return mix;
}

std::optional<DownMix> DownMix::ForVorbis(int channels) {
    using A = std::array<std::uint32_t, MAX_CHANNELS>;
    static const A kOrders[9] = {
        A{},
        A{},
        A{},
        A{FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT},
        A{FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT},
        A{FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT},
        A{FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT, LOW_FREQUENCY},
        A{FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_LEFT, SIDE_RIGHT, BACK_CENTER, LOW_FREQUENCY},
        A{FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_LEFT, SIDE_RIGHT, BACK_LEFT, BACK_RIGHT, LOW_FREQUENCY},
    };
    if (channels < 3 || channels > MAX_CHANNELS) return std::nullopt;
    return FromSpeakers(channels, kOrders[channels]);
}

std::optional<DownMix> DownMix::ForWave(int channels, std::uint32_t mask) {
    if (channels < 3 || channels > MAX_CHANNELS) return std::nullopt;
    // The file's mask is tried first and the default second; a zero mask is skipped.
    for (std::uint32_t m : {mask, kDefaultMasks[channels]}) {
        if (m == 0) continue;
        std::array<std::uint32_t, MAX_CHANNELS> where{};
        int c = 0;
        // bits & (bits - 1) clears the lowest set bit, and bits & (~bits + 1) isolates it. For
        // example, mask 0x3F on 6 channels gives FL FR FC LFE BL BR. Channels past the last set
        // bit keep speaker 0 and are dropped.
        for (std::uint32_t bits = m; bits != 0 && c < channels; bits &= bits - 1) {
            where[static_cast<std::size_t>(c++)] = bits & (~bits + 1);  // lowest speaker first
        }
        if (std::optional<DownMix> mix = FromSpeakers(channels, where)) return mix;
    }
    return std::nullopt;
}

double DownMix::Left(int c) const {
    return std::ldexp(static_cast<double>(left_[static_cast<std::size_t>(c)]), -COEFFICIENT_BITS);
}
double DownMix::Right(int c) const {
    return std::ldexp(static_cast<double>(right_[static_cast<std::size_t>(c)]), -COEFFICIENT_BITS);
}

void DownMix::Mix(const std::uint8_t* in, std::size_t frames, std::uint8_t* out) const {
    // Adding 2^23 before the arithmetic right shift rounds to nearest instead of toward negative
    // infinity.
    constexpr std::int64_t half = std::int64_t{1} << (COEFFICIENT_BITS - 1);
    for (std::size_t f = 0; f < frames; ++f) {
        std::int64_t l = half, r = half;
        for (int c = 0; c < channels_; ++c) {
            // Each sample is read as two little-endian bytes, low byte first.
            const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | in[1] << 8));
            l += s * left_[static_cast<std::size_t>(c)];
            r += s * right_[static_cast<std::size_t>(c)];
            in += 2;
        }
        // Clamping keeps each sum inside the int16 range before it is written out low byte first.
        const std::int16_t lo = Clamp16(l >> COEFFICIENT_BITS), ro = Clamp16(r >> COEFFICIENT_BITS);
        out[0] = static_cast<std::uint8_t>(lo & 0xFF);
        out[1] = static_cast<std::uint8_t>((lo >> 8) & 0xFF);
        out[2] = static_cast<std::uint8_t>(ro & 0xFF);
        out[3] = static_cast<std::uint8_t>((ro >> 8) & 0xFF);
        out += 4;
    }
}
