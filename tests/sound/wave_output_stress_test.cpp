// A writer thread runs the block protocol while another thread pauses, resets and reads the
// position, as the item window's thread does through the engine. Catches lost wake-ups,
// miscounted queues and lock-order faults (run it under ThreadSanitizer). Short by default;
// TOVREL_STRESS_ROUNDS makes it longer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

#include "OutputTestSupport.h"
#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

int Rounds() {
    const char* env = std::getenv("TOVREL_STRESS_ROUNDS");
    int rounds = env ? std::atoi(env) : 0;
    return rounds > 0 ? rounds : 3000;
}

// `pauseEvery`: rounds between 1 ms sleeps, so that a real-time device plays between them.
void Stress(const char* backend, int rounds, int pauseEvery) {
    ASSERT_TRUE(wave::SetBackend(backend));
    WaveOutput output;
    ASSERT_TRUE(output.Open(2048, 2, 44100, 16));
    output.SetPaused(true);

    std::atomic<bool> stop{false};
    std::atomic<bool> restartPending{true};
    std::atomic<long> written{0};
    std::thread writer([&] {
        std::vector<std::uint8_t> bytes(2048, 0x40);
        std::minstd_rand random(7);
        while (!stop.load()) {
            WAVEHDR* block = output.AcquireBlock();
            if (!block || stop.load()) break;
            DWORD size = 4 * (1 + random() % 512);
            std::memcpy(block->lpData, bytes.data(), size);
            block->dwBufferLength = size;
            block->dwBytesRecorded = size;
            output.WriteBlock(block);
            ++written;
            if (restartPending.load() && output.QueuedCount() == output.BlockCount()) {
                output.SetPaused(false);
                restartPending = false;
            }
        }
    });

    while (written.load() == 0) std::this_thread::yield();
    std::minstd_rand random(11);
    for (int i = 0; i < rounds; ++i) {
        switch (random() % 6) {
            case 0:
                output.SetPaused(true);
                break;
            case 1:
                output.SetPaused(false);
                break;
            case 2:
                // A seek: the ring refills while paused, then the writer restarts it.
                restartPending = true;
                output.Reset();
                break;
            case 3:
                output.PlayedSamples();
                break;
            case 4:
                output.AllDone();
                break;
            default: {
                LONG queued = output.QueuedCount();
                LONG level = output.LevelLeft();
                if (queued < 0 || queued > output.BlockCount() || level < 0 || level > 100) {
                    ADD_FAILURE() << "queued " << queued << ", level " << level << " in round " << i;
                    i = rounds;
                }
            }
        }
        if (i % pauseEvery == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The stop handshake: flag, Reset (wakes a waiting writer), join.
    stop = true;
    output.Reset();
    writer.join();
    output.Reset();
    EXPECT_EQ(output.QueuedCount(), 0);
    EXPECT_TRUE(output.AllDone());
    EXPECT_GT(written.load(), 0);
    output.Close();
}

TEST(WaveOutputStress, FastDevice) { Stress("fast", Rounds(), 100); }

TEST(WaveOutputStress, RealTimeDevice) { Stress("null", Rounds() / 10, 5); }

}  // namespace
