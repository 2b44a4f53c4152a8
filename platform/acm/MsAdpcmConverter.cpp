// Microsoft ADPCM to 16-bit PCM. A block holds, per channel, a predictor index, a 16-bit delta
// and two 16-bit starting samples (the older one is played first), then 4-bit codes, high
// nibble first, channels taking turns code by code.
#include <algorithm>
#include <array>
#include <vector>

#include "acm/Converter.h"

namespace acm {
namespace {

constexpr std::array<int, 16> kAdapt = {230, 230, 230, 230, 307, 409, 512, 614,
                                        768, 614, 512, 409, 307, 230, 230, 230};
// The seven predictor pairs every encoder writes; used when the format omits its own.
constexpr std::array<std::array<int, 2>, 7> kStandardCoefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};

// Far above anything a real stream reaches (a delta of 32767 already spans the whole range).
constexpr std::int64_t kMaxDelta = 1 << 24;

struct Channel {
    int c1 = 0;
    int c2 = 0;
    int delta = 0;
    int s1 = 0;  // newest sample
    int s2 = 0;

    int Expand(int code) {
        // 64-bit: a damaged block can carry any coefficients, and its delta can grow without end.
        const std::int64_t predicted = (std::int64_t{s1} * c1 + std::int64_t{s2} * c2) >> 8;
        const int signedCode = code >= 8 ? code - 16 : code;
        const int sample = static_cast<int>(
            std::clamp<std::int64_t>(predicted + std::int64_t{signedCode} * delta, -32768, 32767));
        s2 = s1;
        s1 = sample;
        delta = static_cast<int>(
            std::clamp<std::int64_t>((std::int64_t{kAdapt[code]} * delta) >> 8, 16, kMaxDelta));
        return sample;
    }
};

class MsAdpcmConverter final : public Converter {
public:
    MsAdpcmConverter(int channels, int blockBytes, int framesPerBlock,
                     std::vector<std::array<int, 2>> coefficients)
        : Converter(blockBytes, framesPerBlock, channels * 2),
          channels_(channels),
          coefficients_(std::move(coefficients)) {}

    int Decode(const std::uint8_t* in, int bytes, std::uint8_t* out) override {
        const int n = channels_;
        if (bytes < 7 * n) return 0;
        std::array<Channel, 2> ch{};
        for (int c = 0; c < n; ++c) {
            std::size_t pick = in[c];
            if (pick >= coefficients_.size()) pick = 0;  // damaged block: any fixed choice
            ch[c].c1 = coefficients_[pick][0];
            ch[c].c2 = coefficients_[pick][1];
            ch[c].delta = ReadI16(in + n + 2 * c);
            ch[c].s1 = ReadI16(in + 3 * n + 2 * c);
            ch[c].s2 = ReadI16(in + 5 * n + 2 * c);
            StoreI16(out + 2 * c, ch[c].s2);
            StoreI16(out + 2 * (n + c), ch[c].s1);
        }
        int codes = (bytes - 7 * n) * 2;
        int frames = std::min(2 + codes / n, FramesPerBlock());
        int total = (frames - 2) * n;
        const std::uint8_t* p = in + 7 * n;
        for (int i = 0; i < total; ++i) {
            int code = (i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4);
            StoreI16(out + 2 * (2 * n + i), ch[i % n].Expand(code));
        }
        return frames;
    }

private:
    int channels_;
    std::vector<std::array<int, 2>> coefficients_;
};

}  // namespace

std::unique_ptr<Converter> MakeMsAdpcmConverter(const WAVEFORMATEX& src) {
    const int n = src.nChannels;
    const int block = src.nBlockAlign;
    if (src.wBitsPerSample != 4 || block < 7 * n + 1) return nullptr;
    int frames = 2 + (block - 7 * n) * 2 / n;
    std::vector<std::array<int, 2>> coefficients(kStandardCoefficients.begin(), kStandardCoefficients.end());
    if (src.cbSize >= 4) {
        const std::uint8_t* extra = Extra(src);
        int declared = ReadU16(extra);
        if (declared >= 2 && declared < frames) frames = declared;
        int count = ReadU16(extra + 2);
        if (count >= 1 && 4 + 4 * count <= src.cbSize) {
            coefficients.clear();
            for (int i = 0; i < count; ++i) {
                coefficients.push_back({ReadI16(extra + 4 + 4 * i), ReadI16(extra + 6 + 4 * i)});
            }
        }
    }
    return std::make_unique<MsAdpcmConverter>(n, block, frames, std::move(coefficients));
}

}  // namespace acm
