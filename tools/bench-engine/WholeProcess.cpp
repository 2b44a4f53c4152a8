/*
 * Measures the engine against the bare decoding loops as child processes of this same program.
 * CompareWholeProcesses pins the parent to its current processor. Compare then runs pairs of
 * children through RunChild, which re-executes the program with --job and reads the child's CPU
 * time and context switches from wait4. In the child, RunJob dispatches on the job name to a bare
 * loop or to a full engine playback. The median of the per-pair ratios is checked against kGoal.
 */
#include "WholeProcess.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BareLoops.h"
#include "BareMadDecoder.h"
#include "BenchMedia.h"
#include "EngineRun.h"
#include "platform/files.h"
#include "platform/wave.h"

namespace {

// The bare CPU time must be at least 0.97 of the engine's, so the engine may cost about 3% more (1
// / 0.97 ≈ 1.031).
constexpr double kGoal = 0.97;

struct ChildCost {
    // Defaults to failed, so the {} returned on a fork or wait failure counts as a failed run.
    bool ok = false;
    double cpu = 0;  // seconds, user + system
    long switches = 0;
};

ChildCost RunChild(const std::filesystem::path& self, const char* job, const std::filesystem::path& folder) {
    const std::string program = self.string(), dir = folder.string();
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        // execl replaces the child's image. _exit(127) runs only if exec fails, and it skips the
        // atexit handlers and stdio buffers the child inherited from the parent.
        execl(program.c_str(), program.c_str(), "--job", job, dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 blocks until this child ends and fills usage for that child alone.
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    ChildCost cost;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Seconds and microseconds are summed separately. User 2 s 400000 µs plus system 0 s 700000 µs
    // gives 2 + 1.1 = 3.1 s; the microsecond sum may exceed one second.
    cost.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Voluntary plus involuntary switches, so waits for work and preemptions both count.
    cost.switches = usage.ru_nvcsw + usage.ru_nivcsw;
    return cost;
}

// Takes a copy so the caller's order is kept. For an even count it returns the upper middle, index
// 2 of 4. It needs at least one value, which pairs ≥ 1 gives.
template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Compare(const std::filesystem::path& self, const std::filesystem::path& folder, int pairs,
             const char* kind, const char* bareJob, const char* engineJob) {
    std::vector<double> bare, engine, ratios;
    std::vector<long> bareSwitches, engineSwitches;
    for (int i = 0; i < pairs; ++i) {
        // Alternating which goes first, so that a machine getting busier slows both alike.
        ChildCost b, e;
        if (i % 2 == 0) {
            b = RunChild(self, bareJob, folder);
            e = RunChild(self, engineJob, folder);
        } else {
            e = RunChild(self, engineJob, folder);
            b = RunChild(self, bareJob, folder);
        }
        // A zero engine time is refused because it is the divisor of the ratio.
        if (!b.ok || !e.ok || e.cpu <= 0) {
            std::fprintf(stderr, "bench-engine: a %s run failed\n", kind);
            return false;
        }
        bare.push_back(b.cpu);
        engine.push_back(e.cpu);
        ratios.push_back(b.cpu / e.cpu);
        bareSwitches.push_back(b.switches);
        engineSwitches.push_back(e.switches);
    }
    // This is the median of per-pair ratios, so each bare run is judged against the engine run
    // next to it in time rather than against medians taken over all runs.
    const double ratio = Median(ratios);
    std::printf(
        "  %-4s bare %8.4f s, %5ld switches   engine %8.4f s, %5ld switches   ratio %.3f (goal >= %.2f: "
        "%s)\n",
        kind, Median(bare), Median(bareSwitches), Median(engine), Median(engineSwitches), ratio, kGoal,
        ratio >= kGoal ? "met" : "NOT MET");
    // The fastest run of each is the one least disturbed by the rest of a shared machine: when
    // the two ratios differ much, the machine was noisy.
    std::printf(
        "       fastest bare / fastest engine: %.3f\n",
        *std::min_element(bare.begin(), bare.end()) / *std::min_element(engine.begin(), engine.end()));
    return true;
}

}  // namespace

int RunJob(const char* job, const std::filesystem::path& folder) {
    const std::string name = job;
    // Exit status 0 means played, 1 means the decode or playback failed, and 2 means an unknown
    // job or a missing file.
    if (name == "mad") {
        // The stream is read before the priority thread starts, so only decoding runs on it,
        // although the read still counts in the child's CPU time.
        const std::vector<std::uint8_t> mp3 = ReadStreamWithGuard(folder / "bench.mp3");
        return OnPlaybackPriority([&] { return BareMad(mp3); }) ? 0 : 1;
    }
    if (name == "tremor") return OnPlaybackPriority([&] { return BareTremor(folder / "bench.ogg"); }) ? 0 : 1;
    if (name == "flac") return OnPlaybackPriority([&] { return BareFlac(folder / "bench.flac"); }) ? 0 : 1;
    if (name == "opusfile")
        return OnPlaybackPriority([&] { return BareOpus(folder / "bench.opus"); }) ? 0 : 1;
    if (name.rfind("engine-", 0) != 0) return 2;
    // Whatever follows "engine-" becomes the extension: "engine-flac" plays bench.flac.
    const std::string file = "bench." + name.substr(7);
    if (!std::filesystem::exists(folder / file)) return 2;
    // The child is a fresh process, so the device root and backend must be set here from the
    // folder argument.
    files::SetDeviceRoot(folder);
    wave::SetBackend("fast");
    PlayerEngine engine;
    return PlayToEnd(engine, DeviceName(file)) ? 0 : 1;
}

bool CompareWholeProcesses(const std::filesystem::path& self, const std::filesystem::path& folder,
                           int pairs) {
    // Every run on the same processor (the children inherit this process's mask): on a shared
    // virtual machine one processor may run a quarter slower than the others for minutes (another
    // guest's load), and which runs landed on it would decide the ratio more than the code.
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    if (cpu >= 0) CPU_SET(cpu, &one);
    // If sched_getcpu fails, the mask stays empty and is not applied; runs then go on any
    // processor.
    const bool pinned = cpu >= 0 && sched_setaffinity(0, sizeof one, &one) == 0;
    std::printf(
        "whole processes to the fast backend, median of %d alternating pairs (CPU user + system; ratio = "
        "bare / engine), %s\n",
        pairs, pinned ? ("all on processor " + std::to_string(cpu)).c_str() : "on any processor");
    // Flushed before forking so the heading appears ahead of anything the children write.
    std::fflush(stdout);
    // The && chain stops at the first format whose comparison fails.
    return Compare(self, folder, pairs, "MP3", "mad", "engine-mp3") &&
           Compare(self, folder, pairs, "Ogg", "tremor", "engine-ogg") &&
           Compare(self, folder, pairs, "FLAC", "flac", "engine-flac") &&
           Compare(self, folder, pairs, "Opus", "opusfile", "engine-opus");
}
