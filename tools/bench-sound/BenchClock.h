// CPU and wall clocks for the sound benchmark.
#pragma once

#include <chrono>
#include <ctime>

namespace bench {

// Reads a POSIX clock and joins its seconds and nanoseconds into one double, so only differences
// between readings are meaningful.
inline double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
inline double ProcessCpu() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double ThreadCpu() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
// Seconds on the steady clock; only differences between two calls mean anything.
inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench
