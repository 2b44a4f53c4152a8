// bench-sound: what sound output costs.
//  1. Playing N minutes (default 10) of 44.1 kHz stereo through WaveOutput on the "fast"
//     backend, as CPU time relative to decoding the same length of MP3 with libmad (built and
//     run here, in the same process). Target: under 2 %.
//     The MP3 is decoded straight into the blocks, as the playback thread does; the output's
//     cost is the device thread's CPU time plus the writer's time inside the output's calls.
//  2. The same through "file:/dev/null" at half volume (samples gathered, scaled and written),
//     and blocks written back to back without decoding (the worst case for hand-overs).
//  3. Real-time playback on "null" for S seconds (default 10): CPU time of the device thread
//     and of the process, to show there is no busy waiting.
// Usage: bench-sound [--minutes N] [--seconds S] [--mp3 FILE]
//        bench-sound --paced FILE   the paced bare loop of bench-wakeups.sh: decodes the MP3 FILE
//        with libmad into blocks of 4608 frames (the engine's MP3 block) kept 8 blocks ahead of
//        the clock, sleeping until each next block is due: what real-time decoding costs with
//        one wake-up a block and nothing else.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <time.h>
#include <unistd.h>

#include "BenchClock.h"
#include "MadReference.h"
#include "OutputRuns.h"
#include "ProgramInfo.h"
#include "audio/PeakMeter.h"
#include "platform/wave.h"

namespace {

class PacedSink final : public bench::PcmSink {
public:
    static constexpr std::uint64_t kBlockFrames = 4608;
    static constexpr std::uint64_t kAhead = 8;  // blocks, as the engine's ring

    std::int16_t* Space(std::size_t bytes) override {
        frames_ += bytes / 4;
        if (frames_ >= (block_ + 1) * kBlockFrames) {
            ++block_;
            if (block_ >= kAhead) {
                // Block `block_` is due when the one kAhead before it has been played.
                SleepUntilPlayed((block_ - kAhead) * kBlockFrames);
            }
        }
        buffer_.resize(std::max(buffer_.size(), bytes / 2));
        return buffer_.data();
    }

    PacedSink() { clock_gettime(CLOCK_MONOTONIC, &start_); }
    // Sleeps until every frame decoded has been played, as the engine's drain does.
    void Drain() const { SleepUntilPlayed(frames_); }

private:
    // Until `frames` (at 44.1 kHz) from the start have been played.
    void SleepUntilPlayed(std::uint64_t frames) const {
        const std::uint64_t ns = frames * 1000000000ull / 44100;
        timespec due = start_;
        due.tv_sec += static_cast<time_t>(ns / 1000000000ull);
        due.tv_nsec += static_cast<long>(ns % 1000000000ull);
        if (due.tv_nsec >= 1000000000L) {
            due.tv_sec += 1;
            due.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
    }

    timespec start_{};
    std::uint64_t frames_ = 0;
    std::uint64_t block_ = 0;
    std::vector<std::int16_t> buffer_;
};

int Paced(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> mp3{std::istreambuf_iterator<char>(in), {}};
    PacedSink sink;
    bench::DecodeResult r = bench::DecodeWithMad(mp3, 1, &sink);
    sink.Drain();
    if (r.frames == 0 || r.rate != 44100) {
        std::fprintf(stderr, "bench-sound: %s is not 44.1 kHz MP3\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

constexpr char kUsage[] =
    "Usage: bench-sound [--minutes N] [--seconds S] [--mp3 FILE]\n"
    "       bench-sound --paced FILE\n"
    "Plays an MP3 (by default a generated one) through the sound backends against a bare libmad\n"
    "loop writing the same blocks, and prints the ratios; --paced decodes FILE (44.1 kHz MP3) with\n"
    "a bare libmad loop paced as real-time playback, the reference of bench-wakeups.sh.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-sound", kUsage)) return 0;
    if (argc == 3 && !std::strcmp(argv[1], "--paced")) return Paced(argv[2]);
    double minutes = 10;
    double seconds = 10;
    std::string mp3Path;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes"))
            minutes = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--mp3"))
            mp3Path = argv[i + 1];
    }
    if (minutes <= 0 || seconds <= 0) {
        std::fprintf(stderr, "usage: bench-sound [--minutes N] [--seconds S] [--mp3 FILE]\n");
        return 2;
    }

    auto dir = std::filesystem::temp_directory_path() / ("bench-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const int clipSeconds = 30;
    if (mp3Path.empty()) mp3Path = bench::MakeTestMp3(dir.string(), clipSeconds);
    std::ifstream in(mp3Path, std::ios::binary);
    std::vector<std::uint8_t> mp3{std::istreambuf_iterator<char>(in), {}};
    if (mp3.empty()) {
        std::fprintf(stderr, "bench-sound: no MP3 to decode (needs sox and lame, or --mp3)\n");
        return 1;
    }

    // Reference: decode the clip until `minutes` of audio have come out; best of three.
    bench::DecodeResult once = bench::DecodeWithMad(mp3, 1);
    if (once.frames == 0 || once.rate != 44100 || once.channels != 2) {
        std::fprintf(stderr, "bench-sound: %s is not 44.1 kHz stereo MP3\n", mp3Path.c_str());
        return 1;
    }
    const double clipMinutes = static_cast<double>(once.frames) / once.rate / 60.0;
    const int passes = std::max(1, static_cast<int>(minutes / clipMinutes + 0.5));
    bench::DecodeResult reference = bench::DecodeWithMad(mp3, passes);
    for (int run = 0; run < 2; ++run) {
        bench::DecodeResult again = bench::DecodeWithMad(mp3, passes);
        if (again.cpuSeconds < reference.cpuSeconds) reference = again;
    }
    const double decodedMinutes = static_cast<double>(reference.frames) / reference.rate / 60.0;
    std::printf("reference  libmad decode of %.1f min, 44.1 kHz stereo: %.3f s CPU (best of 3)\n",
                decodedMinutes, reference.cpuSeconds);

    // The engine's way: decode straight into the blocks and play them. The output's cost is
    // the device thread's CPU plus the writer's CPU inside WaveOutput calls (which holds any
    // wake-ups the writer pays for); the decoding is the rest of the writer's CPU in the same
    // run. Both are measured at once, so a busy machine slows them alike; the figure is the
    // median of five rounds.
    std::vector<double> shares;
    bench::DecodePlayResult fast;
    for (int round = 0; round < 5; ++round) {
        fast = bench::DecodeAndPlay("fast", mp3, passes);
        if (!fast.ok) {
            std::fprintf(stderr, "bench-sound: the fast run did not play every frame\n");
            return 1;
        }
        const double decoding = fast.writerCpu - fast.outputCalls;
        shares.push_back(100.0 * (fast.deviceCpu + fast.outputCalls) / decoding);
        std::printf(
            "fast       round %d: %llu blocks, device thread %.4f s + writer in calls %.4f s "
            "= %.2f %% of its decoding (%.3f s); device alone = %.2f %% of the reference\n",
            round + 1, static_cast<unsigned long long>(fast.blocks), fast.deviceCpu, fast.outputCalls,
            shares.back(), decoding, 100.0 * fast.deviceCpu / reference.cpuSeconds);
    }
    std::sort(shares.begin(), shares.end());
    const double ratio = shares[shares.size() / 2];
    std::printf("fast       %.1f min: output costs %.2f %% of decoding, median of 5 (target < 2 %%: %s)\n",
                decodedMinutes, ratio, ratio < 2.0 ? "met" : "NOT MET");

    // The part of it that the level meter takes: one pass over every block, required in the
    // completion callback.
    {
        std::vector<BYTE> block(18432);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i * 37);
        double start = bench::ThreadCpu();
        LONG sum = 0;
        for (std::uint64_t i = 0; i < fast.blocks; ++i) {
            block[i % 64] = static_cast<BYTE>(i);
            PeakLevels levels = MeasurePeakLevels(block.data(), 18432, 2, 16);
            sum += levels.left + levels.right;
        }
        double meter = bench::ThreadCpu() - start;
        std::printf(
            "           of which the level meter (one pass per block): %.4f s = %.2f %% "
            "of decoding%s\n",
            meter, 100.0 * meter / reference.cpuSeconds, sum < 0 ? " " : "");
    }

    // Best of three.
    auto play = [&](const char* backend) {
        bench::DecodePlayResult best;
        for (int run = 0; run < 3; ++run) {
            bench::DecodePlayResult r = bench::DecodeAndPlay(backend, mp3, passes);
            if (!r.ok) return r;
            if (run == 0 || r.processCpu < best.processCpu) best = r;
        }
        return best;
    };
    waveOutSetVolume(nullptr, 0x8000);
    bench::DecodePlayResult file = play("file:/dev/null");
    waveOutSetVolume(nullptr, 0xFFFF);
    if (file.ok)
        std::printf(
            "file       the same to file:/dev/null at half volume (samples copied and "
            "scaled): device thread %.4f s CPU = %.2f %% of decoding\n",
            file.deviceCpu, 100.0 * file.deviceCpu / reference.cpuSeconds);

    // Without decoding, blocks written back to back: the threads hand over every block.
    bench::PlayResult burst = bench::PlayThroughWaveOutput("fast", reference.frames, 44100, 18432, 0xFFFF);
    if (burst.ok)
        std::printf(
            "burst      %.1f min written back to back, no decoding: %.4f s CPU "
            "(%.1f us a block)\n",
            decodedMinutes, burst.processCpu, 1e6 * burst.processCpu / static_cast<double>(burst.blocks));

    const auto realFrames = static_cast<std::uint64_t>(seconds * 44100);
    bench::PlayResult real = bench::PlayThroughWaveOutput("null", realFrames, 44100, 18432, 0xFFFF);
    if (!real.ok) {
        std::fprintf(stderr, "bench-sound: the null run did not play every frame\n");
        return 1;
    }
    const double device = real.processCpu - real.writerCpu;
    std::printf(
        "null       %.1f s real time (%.2f s wall): process %.4f s CPU (%.3f %% of one "
        "core), device thread %.4f s (%.3f %%), writer %.4f s\n",
        seconds, real.wallSeconds, real.processCpu, 100.0 * real.processCpu / real.wallSeconds, device,
        100.0 * device / real.wallSeconds, real.writerCpu);
    std::filesystem::remove_all(dir);
    return ratio < 2.0 ? 0 : 3;
}
