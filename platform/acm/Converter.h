// One codec of the conversion manager: turns whole source blocks into linear PCM.
// Internal to platform/acm; callers use platform/acm.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/wave.h"

namespace acm {

class Converter {
public:
    virtual ~Converter() = default;
    // Source bytes per block (the format's nBlockAlign) and the frames one block gives.
    int BlockBytes() const { return blockBytes_; }
    int FramesPerBlock() const { return framesPerBlock_; }
    // Output bytes per frame.
    int OutFrameBytes() const { return outFrameBytes_; }
    // Decodes one block of `bytes` source bytes (BlockBytes, or fewer for the stream's last
    // block: then only what those bytes hold) into out, which has room for one whole block.
    // Returns the frames written.
    virtual int Decode(const std::uint8_t* in, int bytes, std::uint8_t* out) = 0;
    // Forgets what earlier blocks left behind (acmStreamReset, after a seek). Block-independent
    // codecs keep nothing.
    virtual void Reset() {}

protected:
    Converter(int blockBytes, int framesPerBlock, int outFrameBytes)
        : blockBytes_(blockBytes), framesPerBlock_(framesPerBlock), outFrameBytes_(outFrameBytes) {}

private:
    int blockBytes_;
    int framesPerBlock_;
    int outFrameBytes_;
};

// Plain PCM of one or two channels is copied as it is; more channels are converted to 16 bits.
bool PcmPlaysAsItIs(const WAVEFORMATEX& src);
// The bits of one sample's container (nBlockAlign / nChannels bytes) when the format declares
// fewer valid bits than that; the declared bits otherwise.
int ContainerBits(const WAVEFORMATEX& src);
// The PCM format a source converts to, or false when no converter takes it.
bool SuggestPcm(const WAVEFORMATEX& src, WAVEFORMATEX& pcm);
// A converter from src to its suggested PCM format; null when none takes it.
std::unique_ptr<Converter> MakeConverter(const WAVEFORMATEX& src);

// Codec factories, each null for a format it cannot take (src.wFormatTag already matched).
std::unique_ptr<Converter> MakeG711Converter(const WAVEFORMATEX& src);
std::unique_ptr<Converter> MakeImaAdpcmConverter(const WAVEFORMATEX& src);
std::unique_ptr<Converter> MakeMsAdpcmConverter(const WAVEFORMATEX& src);
std::unique_ptr<Converter> MakeLinearConverter(const WAVEFORMATEX& src);
std::unique_ptr<Converter> MakeGsmConverter(const WAVEFORMATEX& src);

// Little-endian reads and a 16-bit store.
inline std::int16_t ReadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline void StoreI16(std::uint8_t* p, int v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// The extra bytes behind an 18-byte WAVEFORMATEX (cbSize of them).
inline const std::uint8_t* Extra(const WAVEFORMATEX& f) {
    return reinterpret_cast<const std::uint8_t*>(&f) + sizeof(WAVEFORMATEX);
}

}  // namespace acm
