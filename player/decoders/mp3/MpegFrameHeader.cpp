/*
 * Turns MPEG audio header words into version, layer, channels, rate, bitrate, frame length and
 * samples per frame from the standard tables, and gives the range of frame lengths a format
 * allows. ParseFrameHeader and PossibleFrameLengths both pick the bitrate row through BitrateRow
 * and compute lengths through FrameSize, so a header's length always falls inside its format's
 * range.
 */
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

// ISO/IEC 11172-3 Table 3-B.2 (MPEG-1, one row per layer) and ISO/IEC 13818-3 Table B.2 (lower
// sampling frequencies: Layer I, then Layers II and III alike; MPEG-2.5 uses the same rows).
// Index 0 is free format, index 15 forbidden: both read as 0 here.
constexpr std::int32_t kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// One row per version (MPEG-1, MPEG-2, MPEG-2.5), indexed by version - 1; the 0 in column 3 stands
// for the reserved rate index.
constexpr std::int32_t kSampleRates[3][4] = {
    {44100, 48000, 32000, 0},
    {22050, 24000, 16000, 0},
    {11025, 12000, 8000, 0},
};

int BitrateRow(int version, int layer) {
    if (version == 1) return layer - 1;
    return layer == 1 ? 3 : 4;
}

void FrameSize(int version, int layer, int bitrate, int sampleRate, int padding, std::int32_t& length,
               std::int32_t& samples) {
    if (layer == 1) {
        length = (12000 * bitrate / sampleRate + padding) * 4;
        samples = 384;
    } else if (layer == 3 && version != 1) {
        length = 72000 * bitrate / sampleRate + padding;
        samples = 576;
    } else {
        length = 144000 * bitrate / sampleRate + padding;
        samples = 1152;
    }
}

}  // namespace

bool ParseFrameHeader(std::uint32_t h, MpegFrameHeader& header) {
    // The 11 sync bits must all be set.
    if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
    const int layerBits = (h >> 17) & 3;
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    const int versionBits = (h >> 19) & 3;
    // Version bits 01 are reserved; the decoder refuses such a header, so the scanner must too.
    if (layerBits == 0 || bitrateIndex == 15 || bitrateIndex == 0 || rateIndex == 3 || versionBits == 1) {
        return false;
    }

    MpegFrameHeader out{};
    // Version bits 11 are MPEG-1, 10 are MPEG-2 and 00 are MPEG-2.5.
    out.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    out.layer = 4 - layerBits;
    out.bitrate = kBitrates[BitrateRow(out.version, out.layer)][bitrateIndex];
    out.sampleRate = kSampleRates[out.version - 1][rateIndex];
    if (out.bitrate == 0 || out.sampleRate == 0) return false;
    // Channel mode 3 is single channel; every other mode decodes to two channels.
    out.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    const int padding = (h >> 9) & 1;
    FrameSize(out.version, out.layer, out.bitrate, out.sampleRate, padding, out.frameLength,
              out.samplesPerFrame);
    header = out;
    return true;
}

// Shortest is the lowest bitrate without padding and longest is the highest bitrate with padding.
// For MPEG-1 Layer III at 44100 Hz that gives 32 kbps → 104 bytes and 320 kbps → 1044 + 1 = 1045
// bytes.
FrameLengthRange PossibleFrameLengths(int version, int layer, int sampleRate) {
    if (version < 1 || version > 3 || layer < 1 || layer > 3) return {0, 0};
    bool knownRate = false;
    for (int i = 0; i < 3; ++i) knownRate = knownRate || kSampleRates[version - 1][i] == sampleRate;
    if (!knownRate) return {0, 0};

    const std::int32_t* row = kBitrates[BitrateRow(version, layer)];
    std::int32_t shortest = 0, longest = 0, samples = 0;
    FrameSize(version, layer, row[1], sampleRate, 0, shortest, samples);
    FrameSize(version, layer, row[14], sampleRate, 1, longest, samples);
    return {shortest, longest};
}
