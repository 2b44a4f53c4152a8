// MPEG audio frame headers (MPEG-1, MPEG-2, MPEG-2.5; Layers I, II, III): the parser shared by
// the MP3 probe, the sync searches, the duration scan and the playback thread's frame loop.
//
// Pure functions on bytes; callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct MpegFrameHeader {
    std::int32_t version;          // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
    std::int32_t layer;            // 1, 2, 3
    std::int32_t channels;         // 1 for single channel mode, else 2
    std::int32_t sampleRate;       // Hz
    std::int32_t bitrate;          // kbps
    std::int32_t frameLength;      // bytes, header included
    std::int32_t samplesPerFrame;  // 384, 576 or 1152
};

// The four header bytes at p, big-endian.
inline std::uint32_t ReadHeaderWord(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Parses a header word. False (and header untouched) for a missing sync, layer 0, the reserved
// version, free-format (bitrate index 0), bitrate index 15 or sample-rate index 3.
bool ParseFrameHeader(std::uint32_t word, MpegFrameHeader& header);

// The quick test for a frame start on three bytes: sync, a layer, a usable bitrate index and
// sample-rate index. Cheaper than ParseFrameHeader and looser (it ignores the version bits).
inline bool IsPlausibleFrameStart(const std::uint8_t* b) {
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0 && (b[2] & 0xF0) != 0xF0 &&
           (b[2] & 0xF0) != 0 && (b[2] & 0x0C) != 0x0C;
}

// The quick test plus: the version bits give version and the layer bits give layer.
inline bool IsMatchingFrameStart(const std::uint8_t* b, int version, int layer) {
    if (!IsPlausibleFrameStart(b)) return false;
    const int versionBits = version == 1 ? 3 : version == 2 ? 2 : 0;
    return ((b[1] >> 3) & 3) == versionBits && ((b[1] >> 1) & 3) == 4 - layer;
}

// Same version, layer and sample rate: what makes two headers one stream.
inline bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// The shortest and longest frame (padding included) any bitrate gives for this version, layer
// and sample rate; both 0 for values that name no MPEG format.
struct FrameLengthRange {
    std::int32_t shortest;
    std::int32_t longest;
};
FrameLengthRange PossibleFrameLengths(int version, int layer, int sampleRate);
