// What the duration scan learns about an MP3 stream; the engine keeps it while the file is open.
#pragma once

#include <cstdint>

#include "decoders/mp3/MpegFrameHeader.h"

struct Mp3StreamInfo {
    // The stream format: the first counted frame's header, with bitrate and frameLength replaced
    // by the averages the scan measured (frameLength: from the VBR header's count when trusted).
    MpegFrameHeader format;
    std::uint32_t totalSamples;  // sample frames (one sample per channel); an estimate
    std::int64_t audioStart;     // offset of the audio: past an ID3v2 tag
    std::int64_t audioSize;      // bytes of audio: without the ID3v2 and ID3v1 tags
};
