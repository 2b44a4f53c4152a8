// bench-engine: the engine against bare decoder loops built in the same run, as ratios.
//   1. MP3 played through the engine to the "fast" backend vs a bare libmad loop (target >= 0.95)
//   2. Ogg Vorbis through the engine vs a bare Tremor loop (target >= 0.95), and FLAC and Opus
//      against bare libFLAC and libopusfile loops
//   3. CPU time of real-time playback on the "null" backend, as a share of one core
//   4. Open of a 1 GB (sparse) MP3 (target: a few milliseconds)
// Usage: bench-engine [--quick]   (--quick: shorter media and a 5 s real-time run)
//        bench-engine --process [SECONDS] [PAIRS]   (300, 5): 1 and 2 as whole processes, the
//        engine's threads, wake-ups and start included (target >= 0.97)
//        bench-engine --setup   the Vorbis setup header check against Tremor's setup parse (<= 0.5)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "BareLoops.h"
#include "BareMadDecoder.h"
#include "BenchMedia.h"
#include "EngineRun.h"
#include "ProgramInfo.h"
#include "SetupBench.h"
#include "WholeProcess.h"
#include "platform/sync.h"
#include "platform/wave.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Best(int rounds, const std::function<bool()>& run) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        if (!run()) return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

constexpr char kUsage[] =
    "Usage: bench-engine [--quick]\n"
    "       bench-engine --process [SECONDS] [PAIRS]\n"
    "       bench-engine --setup\n"
    "Decodes MP3, Ogg Vorbis, FLAC and Opus through the engine against bare libmad, Tremor,\n"
    "libFLAC and libopusfile loops built in\n"
    "the same run, in process (best of 5 rounds; --quick: shorter) or as whole processes pinned\n"
    "to one processor (--process), and prints the ratios. Needs lame and oggenc.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-engine", kUsage)) return 0;
    if (argc == 4 && std::strcmp(argv[1], "--job") == 0) return RunJob(argv[2], argv[3]);
    if (argc > 1 && std::strcmp(argv[1], "--setup") == 0) {
        BenchFolder folder;
        if (folder.Path().empty() || !CompareSetupChecks(folder.Path())) {
            std::fprintf(stderr, "bench-engine: cannot make the media (sox and oggenc needed)\n");
            return 1;
        }
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--process") == 0) {
        const int seconds = argc > 2 ? std::atoi(argv[2]) : 300, pairs = argc > 3 ? std::atoi(argv[3]) : 5;
        if (seconds <= 0 || pairs <= 0) {
            std::fprintf(stderr, "usage: bench-engine --process [SECONDS] [PAIRS]\n");
            return 2;
        }
        BenchFolder folder;
        if (folder.Path().empty() || !MakeEncodedMedia(folder.Path(), seconds)) {
            std::fprintf(stderr,
                         "bench-engine: cannot make the media (lame, oggenc, flac and opusenc needed)\n");
            return 1;
        }
        std::printf("%d s of 44100 Hz stereo; ", seconds);
        return CompareWholeProcesses(std::filesystem::read_symlink("/proc/self/exe"), folder.Path(), pairs)
                   ? 0
                   : 1;
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int seconds = quick ? 20 : 120, rounds = quick ? 3 : 5, realTime = quick ? 5 : 30;
    BenchFolder folder;
    if (folder.Path().empty() || !MakeEncodedMedia(folder.Path(), seconds)) {
        std::fprintf(stderr, "bench-engine: cannot make the media (lame, oggenc, flac and opusenc needed)\n");
        return 1;
    }
    PlayerEngine engine;
    bool ok = true;

    // 1 and 2: speed of the engine against the bare loops, best of several rounds each.
    wave::SetBackend("fast");
    const std::vector<std::uint8_t> mp3 = ReadStreamWithGuard(folder.Path() / "bench.mp3");
    const double bareMad = Best(rounds, [&] { return OnPlaybackPriority([&] { return BareMad(mp3); }); });
    const double engineMp3 = Best(rounds, [&] { return PlayToEnd(engine, DeviceName("bench.mp3")); });
    const double bareOgg = Best(
        rounds, [&] { return OnPlaybackPriority([&] { return BareTremor(folder.Path() / "bench.ogg"); }); });
    const double engineOgg = Best(rounds, [&] { return PlayToEnd(engine, DeviceName("bench.ogg")); });
    std::printf(
        "decode speed, %d s of 44100 Hz stereo, best of %d (ratio = bare time / engine time, target >= "
        "0.95)\n",
        seconds, rounds);
    std::printf("  MP3  bare libmad %8.4f s   engine %8.4f s   ratio %.3f\n", bareMad, engineMp3,
                bareMad / engineMp3);
    std::printf("  Ogg  bare Tremor %8.4f s   engine %8.4f s   ratio %.3f\n", bareOgg, engineOgg,
                bareOgg / engineOgg);
    ok = ok && bareMad > 0 && engineMp3 > 0 && bareOgg > 0 && engineOgg > 0;
    const double bareFlac = Best(
        rounds, [&] { return OnPlaybackPriority([&] { return BareFlac(folder.Path() / "bench.flac"); }); });
    const double engineFlac = Best(rounds, [&] { return PlayToEnd(engine, DeviceName("bench.flac")); });
    const double bareOpus = Best(
        rounds, [&] { return OnPlaybackPriority([&] { return BareOpus(folder.Path() / "bench.opus"); }); });
    const double engineOpus = Best(rounds, [&] { return PlayToEnd(engine, DeviceName("bench.opus")); });
    std::printf("  FLAC bare libFLAC %7.4f s   engine %8.4f s   ratio %.3f\n", bareFlac, engineFlac,
                bareFlac / engineFlac);
    std::printf("  Opus bare opusfile %6.4f s   engine %8.4f s   ratio %.3f\n", bareOpus, engineOpus,
                bareOpus / engineOpus);
    ok = ok && bareFlac > 0 && engineFlac > 0 && bareOpus > 0 && engineOpus > 0;

    // 3: real-time playback on the null backend: CPU time over wall time.
    wave::SetBackend("null");
    if (engine.Open(DeviceName("bench.mp3").c_str()) && engine.Play()) {
        const double cpu0 = CpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(realTime));
        const double cpu = CpuSeconds() - cpu0, wall = Seconds(start);
        engine.Stop();
        std::printf(
            "real-time MP3 playback on the null backend for %.1f s: CPU %.3f s = %.2f %% of one core\n", wall,
            cpu, 100.0 * cpu / wall);
    } else {
        std::fprintf(stderr, "bench-engine: real-time playback did not start\n");
        ok = false;
    }
    engine.Close();

    // 4: Open of a 1 GB MP3: a few probes, never a pass over the file.
    if (MakeSparseMp3(folder.Path() / "big.mp3", 1LL << 30)) {
        const double open = Best(rounds, [&] { return engine.Open(DeviceName("big.mp3").c_str()); });
        std::printf("Open of a 1 GB sparse MP3: %.3f ms (best of %d; target: a few ms)\n", open * 1000,
                    rounds);
        ok = ok && open > 0;
        engine.Close();
    } else {
        std::fprintf(stderr, "bench-engine: cannot write the 1 GB sparse file\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
