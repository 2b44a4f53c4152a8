// Where decoded PCM goes in the MP3 tools: a WAV file, a checksum, a vector in a test.
#pragma once

#include <cstddef>
#include <cstdint>

class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Signed 16-bit little-endian PCM, interleaved for stereo.
    virtual void Write(const std::uint8_t* pcm, std::size_t bytes) = 0;
};
