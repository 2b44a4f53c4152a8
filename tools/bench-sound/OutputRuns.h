// Playing PCM through WaveOutput the way the playback thread does, without decoding.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

struct PlayResult {
    bool ok = false;
    double processCpu = 0;  // all threads, from the first write to the end of the drain
    double writerCpu = 0;   // the writing thread alone
    double wallSeconds = 0;
    std::uint64_t blocks = 0;
};

struct DecodePlayResult {
    bool ok = false;
    double processCpu = 0;
    double writerCpu = 0;    // decoding and the writer's calls into WaveOutput
    double deviceCpu = 0;    // the device thread (process - writer)
    double outputCalls = 0;  // the writer's CPU time inside WaveOutput calls
    std::uint64_t blocks = 0;
};

// Decodes `mp3` `passes` times straight into WaveOutput's blocks, as the playback thread does
// (block size for 44.1 kHz stereo MP3), and plays them on `backend`.
DecodePlayResult DecodeAndPlay(const char* backend, const std::vector<std::uint8_t>& mp3, int passes);

// Plays `frames` of 16-bit stereo at `rate` in blocks of `blockSize` bytes through the
// backend; `volume` is given to waveOutSetVolume first.
PlayResult PlayThroughWaveOutput(const char* backend, std::uint64_t frames, unsigned rate, int blockSize,
                                 unsigned volume);

}  // namespace bench
