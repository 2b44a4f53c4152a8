/*
 * Drives WaveOutput as the playback thread does and splits the CPU time between the writing thread
 * and everything else in the process. DecodeAndPlay has libmad decode into BlockSink, which fills
 * each acquired block and sends it when the next frame no longer fits. PlayThroughWaveOutput sends
 * pre-filled blocks with no decoding. Both open the output paused and unpause it once every block
 * is queued, or after the last write if that never happens. Both then wait for AllDone and compare
 * PlayedSamples with the frames written.
 */
#include "OutputRuns.h"

#include <algorithm>
#include <cstring>

#include "BenchClock.h"
#include "MadReference.h"
#include "audio/WaveOutput.h"

namespace bench {
namespace {

// CPU time of one reading of the thread's CPU clock (a system call on some machines).
double ClockReadCost() {
    // Averages 2000 reads per round and keeps the best of 5 rounds; the starting value of 1 s is
    // always beaten.
    constexpr int kReads = 2000;
    double best = 1;
    for (int round = 0; round < 5; ++round) {
        double start = ThreadCpu();
        for (int i = 0; i < kReads; ++i) ThreadCpu();
        best = std::min(best, (ThreadCpu() - start) / kReads);
    }
    return best;
}

// Hands out block space frame by frame; a full block is sent, the engine's way.
class BlockSink final : public PcmSink {
public:
    explicit BlockSink(WaveOutput& output) : output_(output) {}

    // For example, with 18432-byte blocks and 4608 bytes per 1152-frame MP3 frame, four frames
    // fill a block exactly. The fifth call finds free_ at 0, sends that block and acquires a new
    // one. A single request is assumed to fit in one block.
    std::int16_t* Space(std::size_t bytes) override {
        if (!block_ || free_ < bytes) {
            Send();
            double start = ThreadCpu();
            block_ = output_.AcquireBlock();
            // Counts the time spent inside AcquireBlock, including any wait for a free block.
            calls += ThreadCpu() - start;
            free_ = static_cast<std::size_t>(output_.BlockSize());
        }
        auto* at = reinterpret_cast<std::int16_t*>(block_->lpData + (output_.BlockSize() - free_));
        free_ -= bytes;
        return at;
    }

    void Send() {
        if (!block_) return;
        double start = ThreadCpu();
        // n is the number of bytes filled, so the final block may be sent partly full.
        auto n = static_cast<DWORD>(output_.BlockSize() - static_cast<LONG>(free_));
        block_->dwBufferLength = n;
        block_->dwBytesRecorded = n;
        output_.WriteBlock(block_);
        // Playback starts only once the whole ring is queued, the same rule PlayThroughWaveOutput
        // uses.
        if (restartPending && output_.QueuedCount() == output_.BlockCount()) {
            output_.SetPaused(false);
            restartPending = false;
        }
        calls += ThreadCpu() - start;
        block_ = nullptr;
        ++blocks;
    }

    // Public so DecodeAndPlay can read the counters and the pending start after decoding.
    bool restartPending = true;
    double calls = 0;
    std::uint64_t blocks = 0;

private:
    WaveOutput& output_;
    WAVEHDR* block_ = nullptr;
    std::size_t free_ = 0;
};

}  // namespace

DecodePlayResult DecodeAndPlay(const char* backend, const std::vector<std::uint8_t>& mp3, int passes) {
    DecodePlayResult result;
    if (!wave::SetBackend(backend)) return result;
    WaveOutput output;
    // 18432-byte blocks hold four MP3 frames of 44.1 kHz stereo 16-bit audio.
    if (!output.Open(18432, 2, 44100, 16)) return result;
    output.SetPaused(true);
    BlockSink sink(output);
    double process = ProcessCpu();
    double writer = ThreadCpu();
    DecodeResult decoded = DecodeWithMad(mp3, passes, &sink);
    // Sends the last, possibly partial block that Space left unsent.
    sink.Send();
    // With fewer blocks than the ring holds, the queue never filled, so playback is started here.
    if (sink.restartPending) output.SetPaused(false);
    while (!output.AllDone()) Sleep(10);
    result.processCpu = ProcessCpu() - process;
    result.writerCpu = ThreadCpu() - writer;
    // Everything that did not run on the writing thread is counted as the device's share.
    result.deviceCpu = result.processCpu - result.writerCpu;
    // Less what reading the clock itself took: about one reading a call, two calls a block.
    result.outputCalls = std::max(0.0, sink.calls - 2.0 * static_cast<double>(sink.blocks) * ClockReadCost());
    result.blocks = sink.blocks;
    // The run counts as correct only if every decoded frame was played.
    result.ok = output.PlayedSamples() == static_cast<DWORD>(decoded.frames);
    output.Close();
    return result;
}

PlayResult PlayThroughWaveOutput(const char* backend, std::uint64_t frames, unsigned rate, int blockSize,
                                 unsigned volume) {
    PlayResult result;
    if (!wave::SetBackend(backend)) return result;
    // The volume is set before the output opens and is set back to 0xFFFF before returning.
    waveOutSetVolume(nullptr, volume);
    WaveOutput output;
    if (!output.Open(blockSize, 2, static_cast<LONG>(rate), 16)) return result;
    output.SetPaused(true);
    bool restartPending = true;

    // The blocks hold a tone from the start; the decoder's writing is not what is measured.
    for (int i = 0; i < output.BlockCount(); ++i) {
        WAVEHDR* block = output.AcquireBlock();
        for (int k = 0; k + 1 < blockSize; k += 2) {
            // A sawtooth from -10000 to 9999 is stored two bytes at a time; an odd last byte is
            // left as it was.
            auto s = static_cast<std::int16_t>((k * 37) % 20000 - 10000);
            std::memcpy(block->lpData + k, &s, 2);
        }
        // Blocks are queued with zero length so that nothing plays before Reset and before the
        // timing starts.
        block->dwBufferLength = 0;
        block->dwBytesRecorded = 0;
        output.WriteBlock(block);
    }
    output.Reset();

    // 4 bytes per 16-bit stereo frame. For example, 441000 frames make 1764000 bytes, which is 95
    // full 18432-byte blocks plus a last block of 12960 bytes.
    const std::uint64_t totalBytes = frames * 4;
    double wall = WallSeconds();
    double process = ProcessCpu();
    double writer = ThreadCpu();
    for (std::uint64_t at = 0; at < totalBytes; at += static_cast<std::uint64_t>(blockSize)) {
        WAVEHDR* block = output.AcquireBlock();
        auto n = static_cast<DWORD>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(blockSize), totalBytes - at));
        block->dwBufferLength = n;
        block->dwBytesRecorded = n;
        output.WriteBlock(block);
        ++result.blocks;
        if (restartPending && output.QueuedCount() == output.BlockCount()) {
            output.SetPaused(false);
            restartPending = false;
        }
    }
    if (restartPending) output.SetPaused(false);
    while (!output.AllDone()) Sleep(10);
    result.processCpu = ProcessCpu() - process;
    result.writerCpu = ThreadCpu() - writer;
    result.wallSeconds = WallSeconds() - wall;
    result.ok = output.PlayedSamples() == static_cast<DWORD>(frames);
    output.Close();
    waveOutSetVolume(nullptr, 0xFFFF);
    return result;
}

}  // namespace bench
