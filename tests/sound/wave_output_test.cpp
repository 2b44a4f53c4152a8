// WaveOutput: the ring of 8 blocks, the protocol the playback thread follows, the retrying
// open and the levels, over the null, fast and file backends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "OutputTestSupport.h"
#include "SoundTestSupport.h"
#include "audio/WaveVolume.h"

using namespace soundtest;
using namespace std::chrono_literals;

namespace {

class WaveOutputTest : public ::testing::Test {
protected:
    void TearDown() override { output.Close(); }

    // Queues all 8 blocks of 4096 bytes on the paused device.
    void FillRing() {
        std::vector<std::uint8_t> bytes(4096);
        for (int i = 0; i < output.BlockCount(); ++i)
            ASSERT_TRUE(SendBlock(output, bytes.data(), 4096, nullptr));
        ASSERT_EQ(output.QueuedCount(), 8);
    }

    OpenGate gate;  // before the output: it outlives it
    WaveOutput output;
};

TEST_F(WaveOutputTest, NinthAcquireWaitsForTheDeviceToReturnABlock) {
    ASSERT_TRUE(wave::SetBackend("null"));
    ASSERT_TRUE(output.Open(4096, 2, 44100, 16));
    output.SetPaused(true);
    FillRing();
    EXPECT_EQ(output.SamplesWritten(), 8u * 1024);

    std::atomic<WAVEHDR*> ninth{nullptr};
    std::thread waiter([&] { ninth = output.AcquireBlock(); });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ninth.load(), nullptr);
    output.SetPaused(false);  // the null device plays a block in 23 ms
    waiter.join();
    ASSERT_NE(ninth.load(), nullptr);
    // The ring came round: the block returned first is the block handed out next.
    WAVEHDR* first = ninth.load();
    output.Reset();
    EXPECT_EQ(output.AcquireBlock(), first);
}

TEST_F(WaveOutputTest, ResetReleasesAWaitingAcquireAndClearsTheCounters) {
    ASSERT_TRUE(wave::SetBackend("null"));
    ASSERT_TRUE(output.Open(4096, 2, 44100, 16));
    output.SetPaused(true);
    FillRing();
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        output.AcquireBlock();
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load());
    output.Reset();
    waiter.join();
    EXPECT_EQ(output.QueuedCount(), 0);
    EXPECT_EQ(output.SamplesWritten(), 0u);
    EXPECT_EQ(output.PlayedSamples(), 0u);
    EXPECT_TRUE(output.AllDone());
    EXPECT_EQ(output.LevelLeft(), 0);

    // Reset leaves the device paused: a new block is not played until the restart.
    std::vector<std::uint8_t> bytes(4096);
    ASSERT_TRUE(SendBlock(output, bytes.data(), 4096, nullptr));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(output.QueuedCount(), 1);
    EXPECT_FALSE(output.AllDone());
    output.SetPaused(false);
    while (!output.AllDone()) Sleep(10);
    EXPECT_EQ(output.PlayedSamples(), 1024u);
}

struct RunCase {
    const char* name;
    int channels;
    int bits;
    std::int64_t peak;  // largest left sample of the last block, as the meter reads it
    LONG level;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class PlaybackRun : public WaveOutputTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PlaybackRun, PlaysEveryByteInOrderAndMetersTheLastBlock) {
    const RunCase& c = GetParam();
    auto path = TempPath(std::string("run-") + c.name + ".wav");
    ASSERT_TRUE(wave::SetBackend("file:" + path.string()));
    const LONG blockSize = 4096;
    ASSERT_TRUE(output.Open(blockSize, c.channels, 22050, c.bits));
    output.SetPaused(true);
    bool restartPending = true;

    const DWORD align = static_cast<DWORD>(c.channels * c.bits / 8);
    // 20 full blocks (they end inside frames for 24-bit) and a short one: a whole number of
    // frames in all.
    std::size_t total = (20 * blockSize + 1000) / align * align;
    auto bytes = Pattern(total, static_cast<unsigned>(c.bits));
    for (std::size_t at = 0; at < total; at += blockSize)
        ASSERT_TRUE(SendBlock(output, bytes.data() + at,
                              static_cast<DWORD>(std::min<std::size_t>(blockSize, total - at)),
                              &restartPending));
    // Frames that span two blocks are counted too: a count short of the total would let the
    // run's drain end before the last frames were played.
    EXPECT_EQ(output.SamplesWritten(), total / align);
    Drain(output, &restartPending);
    EXPECT_EQ(output.PlayedSamples(), total / align);

    // One more block with a known peak, metered when it comes back.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(align) * 64, 0);
    const int sampleBytes = c.bits / 8;
    for (int k = 0; k < sampleBytes; ++k)
        block[static_cast<std::size_t>(align) * 10 + k] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(c.peak) >> (8 * k));
    if (c.bits == 8)
        for (std::size_t i = 0; i < block.size(); ++i)
            if (i != align * 10u) block[i] = 128;
    ASSERT_TRUE(SendBlock(output, block.data(), static_cast<DWORD>(block.size()), nullptr));
    while (output.QueuedCount() != 0) Sleep(1);
    EXPECT_EQ(output.LevelLeft(), c.level);
    EXPECT_EQ(output.LevelRight(), c.channels == 1 ? c.level : 0);

    output.Close();
    auto played = WavData(ReadAll(path));
    bytes.insert(bytes.end(), block.begin(), block.end());
    EXPECT_TRUE(played == bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlaybackRun,
                         ::testing::Values(RunCase{"s16_stereo", 2, 16, 16384, 50},
                                           RunCase{"u8_mono", 1, 8, 191, 49},
                                           RunCase{"s24_stereo", 2, 24, 0x7FFFFF, 100},
                                           RunCase{"s32_mono", 1, 32, 0x20000000, 25}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WaveOutputTest, PlayedSamplesFollowsTheNullClock) {
    ASSERT_TRUE(wave::SetBackend("null"));
    ASSERT_TRUE(output.Open(800, 1, 8000, 16));  // 400 frames, 50 ms a block
    output.SetPaused(true);
    bool restartPending = true;
    std::vector<std::uint8_t> bytes(800, 0);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(SendBlock(output, bytes.data(), 800, &restartPending));
    EXPECT_FALSE(restartPending);
    std::this_thread::sleep_for(100ms);
    DWORD playing = output.PlayedSamples();
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GT(playing, 0u);
    EXPECT_LE(playing, static_cast<DWORD>(elapsed.count() * 8 + 8));  // never ahead
    output.SetPaused(true);
    DWORD paused = output.PlayedSamples();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(output.PlayedSamples(), paused);
    EXPECT_FALSE(output.AllDone());
    output.SetPaused(false);
    while (!output.AllDone()) Sleep(10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    EXPECT_EQ(output.PlayedSamples(), 3200u);
}

TEST_F(WaveOutputTest, OpenGivesUpAfterTenAttemptsWhileTheDeviceIsHeld) {
    ASSERT_TRUE(wave::SetBackend("fast"));
    Recorder holder;
    HWAVEOUT held = nullptr;
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    ASSERT_EQ(holder.Open(&held, format), MMSYSERR_NOERROR);
    int before = gate.Attempts();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(output.Open(4096, 2, 44100, 16));
    EXPECT_EQ(gate.Attempts() - before, 10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);  // nine pauses of 100 ms
    EXPECT_EQ(output.DeviceHandle(), nullptr);
    EXPECT_EQ(output.AcquireBlock(), nullptr);

    // Released while the open retries: the open succeeds.
    std::thread releaser([&] {
        std::this_thread::sleep_for(250ms);
        waveOutClose(held);
    });
    before = gate.Attempts();
    EXPECT_TRUE(output.Open(4096, 2, 44100, 16));
    releaser.join();
    int attempts = gate.Attempts() - before;
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 10);
    EXPECT_NE(output.DeviceHandle(), nullptr);
}

TEST_F(WaveOutputTest, OpenRetriesEveryHundredMilliseconds) {
    ASSERT_TRUE(wave::SetBackend("fast"));
    gate.RefuseNext(3);
    int before = gate.Attempts();
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(output.Open(4096, 2, 44100, 16));
    EXPECT_EQ(gate.Attempts() - before, 4);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST_F(WaveOutputTest, FailedOpensLeaveItClosed) {
    struct Case {
        const char* name;
        const char* backend;
        LONG blockSize, channels, rate, bits;
    };
    for (const Case& c :
         {Case{"no device", "none", 4096, 2, 44100, 16}, Case{"12-bit", "fast", 4096, 2, 44100, 12},
          Case{"six channels", "fast", 4096, 6, 44100, 16}, Case{"no block size", "fast", 0, 2, 44100, 16},
          Case{"channels past 16 bits", "fast", 4096, 65537, 44100, 16}}) {
        ASSERT_TRUE(wave::SetBackend(c.backend));
        EXPECT_FALSE(output.Open(c.blockSize, c.channels, c.rate, c.bits)) << c.name;
        EXPECT_EQ(output.DeviceHandle(), nullptr) << c.name;
        EXPECT_EQ(output.AcquireBlock(), nullptr) << c.name;
    }
    // The device was not left held by a failed open.
    ASSERT_TRUE(wave::SetBackend("fast"));
    EXPECT_TRUE(output.Open(4096, 2, 44100, 16));
}

TEST_F(WaveOutputTest, ClosedOutputIgnoresCalls) {
    output.Close();
    output.Reset();
    output.SetPaused(true);
    EXPECT_EQ(output.PlayedSamples(), 0u);
    EXPECT_TRUE(output.AllDone());
    EXPECT_EQ(output.AcquireBlock(), nullptr);
    EXPECT_EQ(output.BlockCount(), 8);
    EXPECT_EQ(output.BlockSize(), 16384);

    ASSERT_TRUE(wave::SetBackend("fast"));
    ASSERT_TRUE(output.Open(2048, 1, 8000, 8));
    EXPECT_EQ(output.BlockSize(), 2048);
    output.Close();
    output.Close();
    EXPECT_EQ(output.DeviceHandle(), nullptr);
    // Open again after a close: a new run.
    EXPECT_TRUE(output.Open(2048, 1, 8000, 8));
}

TEST_F(WaveOutputTest, DeviceHandleTakesTheVolume) {
    ASSERT_TRUE(wave::SetBackend("fast"));
    ASSERT_TRUE(output.Open(4096, 2, 44100, 16));
    ASSERT_EQ(waveOutSetVolume(output.DeviceHandle(), WaveVolumeForLevel(50)), MMSYSERR_NOERROR);
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(output.DeviceHandle(), &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 32767u);
    waveOutSetVolume(nullptr, 0xFFFF);
}

}  // namespace
