// Linear samples to 16-bit PCM: IEEE float (32 and 64 bit) and WAVE_FORMAT_EXTENSIBLE holding
// integer or float samples; plain PCM passes through unchanged. One frame per block.
#include <cmath>
#include <cstring>

#include "acm/Converter.h"
#include "platform/acm.h"

namespace acm {
namespace {

// The KSDATAFORMAT_SUBTYPE GUIDs differ from the base only in their first 16 bits.
constexpr std::uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int kSubtypePcm = 1;
constexpr int kSubtypeFloat = 3;

enum class Kind { Copy, Integer, Float };

int FloatToI16(double x) {
    if (std::isnan(x)) return 0;
    double v = std::nearbyint(x * 32768.0);
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<int>(v);
}

class LinearConverter final : public Converter {
public:
    LinearConverter(Kind kind, int channels, int bytesPerSample, int blockBytes)
        : Converter(blockBytes, 1, kind == Kind::Copy ? blockBytes : channels * 2),
          kind_(kind),
          channels_(channels),
          bytes_(bytesPerSample) {}

    int Decode(const std::uint8_t* in, int bytes, std::uint8_t* out) override {
        int frames = bytes / BlockBytes();
        int samples = frames * channels_;
        if (kind_ == Kind::Copy) {
            std::memcpy(out, in, static_cast<std::size_t>(frames) * BlockBytes());
            return frames;
        }
        for (int i = 0; i < samples; ++i) {
            const std::uint8_t* s = in + i * bytes_;
            int v = 0;
            if (kind_ == Kind::Float) {
                if (bytes_ == 4) {
                    float f;
                    std::memcpy(&f, s, 4);
                    v = FloatToI16(f);
                } else {
                    double d;
                    std::memcpy(&d, s, 8);
                    v = FloatToI16(d);
                }
            } else if (bytes_ == 1) {
                v = (s[0] - 128) * 256;  // 8-bit samples are unsigned
            } else {
                // The top 16 bits of a little-endian container.
                v = ReadI16(s + bytes_ - 2);
            }
            StoreI16(out + 2 * i, v);
        }
        return frames;
    }

private:
    Kind kind_;
    int channels_;
    int bytes_;
};

}  // namespace

std::unique_ptr<Converter> MakeLinearConverter(const WAVEFORMATEX& src) {
    const int channels = src.nChannels;
    const int bits = src.wBitsPerSample;
    // Plain PCM of any depth is copied frame by frame, as the device will take it or not.
    if (PcmPlaysAsItIs(src)) {
        if (src.nBlockAlign == 0) return nullptr;
        return std::make_unique<LinearConverter>(Kind::Copy, channels, 0, src.nBlockAlign);
    }
    if (src.wFormatTag == WAVE_FORMAT_PCM) {
        // Many channels: each sample's container to 16 bits, for the player's down-mix.
        const int bytes = ContainerBits(src) / 8;
        if (bytes < 1 || bytes > 4 || src.nBlockAlign != channels * bytes) return nullptr;
        return std::make_unique<LinearConverter>(Kind::Integer, channels, bytes, src.nBlockAlign);
    }
    if (bits % 8 != 0 || bits == 0 || src.nBlockAlign != channels * bits / 8) return nullptr;
    Kind kind;
    if (src.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        kind = Kind::Float;
    } else {
        // WAVE_FORMAT_EXTENSIBLE: valid bits, channel mask, then the sub-format GUID.
        if (src.cbSize < 22) return nullptr;
        const std::uint8_t* guid = Extra(src) + 6;
        if (std::memcmp(guid + 2, kSubtypeTail, sizeof kSubtypeTail) != 0) return nullptr;
        int subtype = ReadU16(guid);
        if (subtype == kSubtypePcm) {
            kind = Kind::Integer;
        } else if (subtype == kSubtypeFloat) {
            kind = Kind::Float;
        } else {
            return nullptr;
        }
    }
    if (kind == Kind::Float && bits != 32 && bits != 64) return nullptr;
    if (kind == Kind::Integer && bits > 32) return nullptr;
    return std::make_unique<LinearConverter>(kind, channels, bits / 8, src.nBlockAlign);
}

}  // namespace acm
