// IMA ADPCM (the WAV "DVI" layout) to 16-bit PCM. A block holds, per channel, a 4-byte header
// (first sample, step index, reserved) and then 4-bit codes in 4-byte groups per channel
// (8 samples each, low nibble first), channels taking turns.
#include <algorithm>
#include <array>

#include "acm/Converter.h"

namespace acm {
namespace {

constexpr std::array<int, 89> kStep = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> kIndexStep = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
    int predictor;
    int index;

    int Expand(int code) {
        int step = kStep[index];
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = std::clamp(predictor + ((code & 8) ? -diff : diff), -32768, 32767);
        index = std::clamp(index + kIndexStep[code], 0, 88);
        return predictor;
    }
};

class ImaAdpcmConverter final : public Converter {
public:
    ImaAdpcmConverter(int channels, int blockBytes, int framesPerBlock)
        : Converter(blockBytes, framesPerBlock, channels * 2), channels_(channels) {}

    int Decode(const std::uint8_t* in, int bytes, std::uint8_t* out) override {
        const int header = 4 * channels_;
        if (bytes < header) return 0;
        std::array<Channel, 2> ch{};
        for (int c = 0; c < channels_; ++c) {
            ch[c].predictor = ReadI16(in + 4 * c);
            ch[c].index = std::clamp<int>(in[4 * c + 2], 0, 88);
            StoreI16(out + 2 * c, ch[c].predictor);
        }
        // Whole groups of 8 frames present in the bytes given, within the block's frame count.
        int groups = (bytes - header) / (4 * channels_);
        int frames = std::min(1 + groups * 8, FramesPerBlock());
        const std::uint8_t* p = in + header;
        for (int g = 0; g < groups; ++g) {
            for (int c = 0; c < channels_; ++c) {
                for (int k = 0; k < 8; ++k) {
                    int frame = 1 + g * 8 + k;
                    std::uint8_t byte = p[k / 2];
                    int code = (k & 1) ? (byte >> 4) : (byte & 0x0F);
                    int sample = ch[c].Expand(code);
                    if (frame < frames) StoreI16(out + 2 * (frame * channels_ + c), sample);
                }
                p += 4;
            }
        }
        return frames;
    }

private:
    int channels_;
};

}  // namespace

std::unique_ptr<Converter> MakeImaAdpcmConverter(const WAVEFORMATEX& src) {
    const int channels = src.nChannels;
    const int block = src.nBlockAlign;
    if (src.wBitsPerSample != 4 || block < 4 * channels + 4 * channels) return nullptr;
    int frames = 1 + (block - 4 * channels) / (4 * channels) * 8;
    // The format's own count when it gives a smaller one: the rest of the block is padding.
    if (src.cbSize >= 2) {
        int declared = ReadU16(Extra(src));
        if (declared >= 1 && declared < frames) frames = declared;
    }
    return std::make_unique<ImaAdpcmConverter>(channels, block, frames);
}

}  // namespace acm
