// The reference: decoding MP3 to 16-bit PCM with libmad directly, as the player's decoder does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct DecodeResult {
    double cpuSeconds = 0;
    std::uint64_t frames = 0;  // sample frames decoded
    unsigned rate = 0;
    unsigned channels = 0;
};

// Where decoded PCM goes: space for `bytes` bytes of interleaved 16-bit stereo per frame.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual std::int16_t* Space(std::size_t bytes) = 0;
};

// Decodes `mp3` `passes` times into the sink (a scratch buffer without one), as 16-bit stereo;
// CPU time of the calling thread.
DecodeResult DecodeWithMad(const std::vector<std::uint8_t>& mp3, int passes, PcmSink* sink = nullptr);

// Makes `seconds` of 44.1 kHz stereo MP3 with sox and lame in `dir`; empty path on failure.
std::string MakeTestMp3(const std::string& dir, int seconds);

}  // namespace bench
