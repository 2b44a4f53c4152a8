// Nothing is allocated while playing: every block is allocated and prepared at Open, and the
// device returns blocks without allocating. Counts calls of the global allocator, in every
// thread, between the first write and the end of the drain. Sanitizers bring their own
// allocator, so the count is only taken in plain builds.
// The replacement allocator below pairs malloc with free, which GCC cannot see through
// inlining into the library templates of this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "OutputTestSupport.h"
#include "SoundTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVREL_COUNT_ALLOCATIONS 0
#else
#define TOVREL_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// A place for a debugger's breakpoint when the count goes wrong.
[[gnu::noinline, maybe_unused]] void CountAllocation() { ++g_allocations; }
}  // namespace

#if TOVREL_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) CountAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace soundtest;

struct AllocCase {
    const char* name;
    const char* backend;
    int blocks;
};

void PrintTo(const AllocCase& c, std::ostream* os) { *os << c.name; }

class NoAllocation : public ::testing::TestWithParam<AllocCase> {};

TEST_P(NoAllocation, WhilePlaying) {
    if (!TOVREL_COUNT_ALLOCATIONS) GTEST_SKIP() << "sanitizer allocator in use";
    const AllocCase& c = GetParam();
    std::string backend = c.backend;
    if (backend == "file") backend = "file:" + TempPath("alloc.wav").string();
    ASSERT_TRUE(wave::SetBackend(backend));
    WaveOutput output;
    ASSERT_TRUE(output.Open(4608, 2, 44100, 16));
    output.SetPaused(true);
    std::vector<std::uint8_t> bytes(4608, 0x11);
    bool restartPending = true;

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < c.blocks; ++i) {
        if (i == c.blocks / 2) {
            output.Reset();  // a seek in the middle
            restartPending = true;
        }
        SendBlock(output, bytes.data(), 4608, &restartPending);
        output.PlayedSamples();
    }
    Drain(output, &restartPending);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    output.Close();
}

INSTANTIATE_TEST_SUITE_P(Backends, NoAllocation,
                         ::testing::Values(AllocCase{"fast", "fast", 400}, AllocCase{"file", "file", 100},
                                           AllocCase{"null", "null", 24}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
