#include "audio/PeakMeter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "PCM samples are read in place");

namespace {

// Signed 16-bit value of a little-endian sample whose top 16 bits start at `top`.
LONG Top16(const BYTE* top) { return static_cast<std::int16_t>(static_cast<WORD>(top[0] | top[1] << 8)); }

// Largest sample of each of 16 interleaved lanes (lane k holds samples k, k + 16, ...) over
// the first `groups` groups of 16 samples, from 0 up.
void LaneMaxima(const BYTE* data, std::size_t groups, std::int16_t lanes[16]) {
#if defined(__SSE2__)
    // Two accumulators held in registers: the plain loop kept its lanes in memory and ran
    // through a store-to-load chain, ten times slower, on the device thread for every block.
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    for (std::size_t g = 0; g < groups; ++g, data += 32) {
        low = _mm_max_epi16(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)));
        high = _mm_max_epi16(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 8), high);
#else
    for (int k = 0; k < 16; ++k) lanes[k] = 0;
    for (std::size_t g = 0; g < groups; ++g, data += 32) {
        std::int16_t s[16];
        std::memcpy(s, data, sizeof s);
        for (int k = 0; k < 16; ++k) lanes[k] = std::max(lanes[k], s[k]);
    }
#endif
}

// 16-bit blocks are the common case (every MP3 and Ogg Vorbis block).
PeakLevels Signed16(const BYTE* data, DWORD bytes, int channels) {
    constexpr int kLanes = 16;
    const std::size_t samples = bytes / 2 / static_cast<DWORD>(channels) * channels;
    std::int16_t lanes[kLanes];
    LaneMaxima(data, samples / kLanes, lanes);
    std::size_t i = samples / kLanes * kLanes;
    // With an even lane width, lane k holds channel k % channels.
    LONG maxima[2] = {0, 0};
    for (int k = 0; k < kLanes; ++k) maxima[k % channels] = std::max<LONG>(maxima[k % channels], lanes[k]);
    for (; i < samples; ++i) {
        LONG v = Top16(data + 2 * i);
        maxima[i % static_cast<std::size_t>(channels)] =
            std::max(maxima[i % static_cast<std::size_t>(channels)], v);
    }
    if (channels != 2) maxima[1] = maxima[0];
    return {maxima[0] * 100 / 32767, maxima[1] * 100 / 32767};
}

PeakLevels Signed(const BYTE* data, DWORD bytes, int channels, int sampleBytes) {
    const DWORD frames = bytes / static_cast<DWORD>(sampleBytes) / static_cast<DWORD>(channels);
    const int topOffset = sampleBytes - 2;
    LONG maxLeft = 0;
    LONG maxRight = 0;
    const BYTE* p = data;
    for (DWORD i = 0; i < frames; ++i) {
        LONG l = Top16(p + topOffset);
        if (l > maxLeft) maxLeft = l;
        p += sampleBytes;
        if (channels == 2) {
            LONG r = Top16(p + topOffset);
            if (r > maxRight) maxRight = r;
            p += sampleBytes;
        }
    }
    if (channels != 2) maxRight = maxLeft;
    return {maxLeft * 100 / 32767, maxRight * 100 / 32767};
}

PeakLevels Unsigned8(const BYTE* data, DWORD bytes, int channels) {
    const DWORD frames = bytes / static_cast<DWORD>(channels);
    LONG maxLeft = 128;
    LONG maxRight = 128;
    const BYTE* p = data;
    for (DWORD i = 0; i < frames; ++i) {
        if (*p > maxLeft) maxLeft = *p;
        ++p;
        if (channels == 2) {
            if (*p > maxRight) maxRight = *p;
            ++p;
        }
    }
    if (channels != 2) maxRight = maxLeft;
    return {(maxLeft - 128) * 100 / 127, (maxRight - 128) * 100 / 127};
}

}  // namespace

PeakLevels MeasurePeakLevels(const BYTE* data, DWORD bytes, int channels, int bitsPerSample) {
    if (!data || channels < 1) return {};
    // The device plays one or two channels; more would be measured together, as one.
    if (channels > 2) channels = 1;
    switch (bitsPerSample) {
        case 16:
            return Signed16(data, bytes, channels);
        case 24:
            return Signed(data, bytes, channels, 3);
        case 32:
            return Signed(data, bytes, channels, 4);
        default:
            return Unsigned8(data, bytes, channels);
    }
}
