// mu-law and A-law (G.711) to 16-bit PCM, one byte per sample.
#include <array>

#include "acm/Converter.h"
#include "platform/acm.h"

namespace acm {
namespace {

// G.711 mu-law expansion: the byte is inverted, the low nibble is the mantissa, bits 4–6 are the
// shift and bit 7 is the sign. Example: 0xFF inverts to 0, t becomes 0x84, and the sample is 0.
std::int16_t MuLawToLinear(std::uint8_t u) {
    u = static_cast<std::uint8_t>(~u);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return static_cast<std::int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

// For A-law, the XOR toggles the even bits and segment 0 is linear. Example: 0xD5 becomes 0x80, t
// is 8, and bit 7 set returns +8.
std::int16_t ALawToLinear(std::uint8_t a) {
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        t += 8;
    } else {
        t = (t + 0x108) << (segment - 1);
    }
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

class G711Converter final : public Converter {
public:
    // A block is one byte per channel and one frame. All 256 codes are expanded once here, so
    // Decode is a lookup.
    G711Converter(int channels, bool muLaw) : Converter(channels, 1, channels * 2) {
        for (int i = 0; i < 256; ++i) {
            table_[i] = muLaw ? MuLawToLinear(static_cast<std::uint8_t>(i))
                              : ALawToLinear(static_cast<std::uint8_t>(i));
        }
    }
    int Decode(const std::uint8_t* in, int bytes, std::uint8_t* out) override {
        // A short final block keeps only whole frames. Input byte i becomes the 16-bit sample at
        // output offset 2*i.
        int frames = bytes / BlockBytes();
        for (int i = 0; i < frames * BlockBytes(); ++i) StoreI16(out + 2 * i, table_[in[i]]);
        return frames;
    }

private:
    std::array<std::int16_t, 256> table_{};
};

}  // namespace

std::unique_ptr<Converter> MakeG711Converter(const WAVEFORMATEX& src) {
    if (src.wBitsPerSample != 8 || src.nBlockAlign != src.nChannels) return nullptr;
    return std::make_unique<G711Converter>(src.nChannels, src.wFormatTag == WAVE_FORMAT_MULAW);
}

}  // namespace acm
