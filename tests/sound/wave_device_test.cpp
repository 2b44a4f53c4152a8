// The platform's wave output device through the waveOut API, on the null, fast and file
// backends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "SoundTestSupport.h"

using namespace soundtest;
using namespace std::chrono_literals;

namespace {

class WaveDevice : public ::testing::Test {
protected:
    void SetUp() override { waveOutSetVolume(nullptr, 0xFFFF); }
    void TearDown() override {
        if (device) {
            waveOutReset(device);
            for (auto& h : headers) waveOutUnprepareHeader(device, &h, sizeof h);
            EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        }
        waveOutSetVolume(nullptr, 0xFFFF);
    }

    void Open(const std::string& backend, const WAVEFORMATEX& format) {
        ASSERT_TRUE(wave::SetBackend(backend));
        ASSERT_EQ(recorder.Open(&device, format), MMSYSERR_NOERROR);
        ASSERT_NE(device, nullptr);
    }

    // Cuts `bytes` into blocks of the given sizes (the last takes the rest) and writes them.
    void WriteStream(std::vector<std::uint8_t>& bytes, const std::vector<DWORD>& sizes) {
        headers.assign(sizes.size() + 1, WAVEHDR{});
        std::size_t at = 0;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            ASSERT_LE(at, bytes.size());
            DWORD n = i < sizes.size() ? sizes[i] : static_cast<DWORD>(bytes.size() - at);
            headers[i].lpData = reinterpret_cast<char*>(bytes.data() + at);
            headers[i].dwBufferLength = n;
            at += n;
            ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
        for (auto& h : headers) ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    }

    DWORD Position() {
        MMTIME t{};
        t.wType = TIME_SAMPLES;
        EXPECT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
        return t.u.sample;
    }

    OpenGate gate;
    Recorder recorder;
    HWAVEOUT device = nullptr;
    std::vector<WAVEHDR> headers;
};

struct CaptureCase {
    const char* name;
    unsigned bits;
    unsigned channels;
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class FileCapture : public WaveDevice, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(FileCapture, RecordsTheStreamExactlyAndReturnsBlocksInOrder) {
    const CaptureCase& c = GetParam();
    WAVEFORMATEX format = Pcm(c.channels, 22050, c.bits);
    auto path = TempPath(std::string("capture-") + c.name + ".wav");
    Open("file:" + path.string(), format);
    // Blocks that end inside frames, one empty block, then the rest.
    auto bytes = Pattern(format.nBlockAlign * 6000u, c.bits);
    WriteStream(bytes, {1001, 3, 0, 4097, 7});
    ASSERT_TRUE(recorder.WaitDone(headers.size()));
    EXPECT_EQ(Position(), 6000u);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;

    std::vector<WAVEHDR*> expectedOrder;
    for (auto& h : headers) expectedOrder.push_back(&h);
    EXPECT_EQ(recorder.done, expectedOrder);
    std::vector<UINT> expectedMessages{WOM_OPEN};
    expectedMessages.insert(expectedMessages.end(), headers.size(), WOM_DONE);
    expectedMessages.push_back(WOM_CLOSE);
    EXPECT_EQ(recorder.messages, expectedMessages);
    for (auto& h : headers) EXPECT_EQ(h.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);

    auto file = ReadAll(path);
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    WAVEFORMATEX written;
    std::memcpy(&written, file.data() + 20, 16);
    EXPECT_EQ(written.nChannels, c.channels);
    EXPECT_EQ(written.nSamplesPerSec, 22050u);
    EXPECT_EQ(written.wBitsPerSample, c.bits);
    DWORD riffSize, dataSize;
    std::memcpy(&riffSize, file.data() + 4, 4);
    std::memcpy(&dataSize, file.data() + 40, 4);
    EXPECT_EQ(dataSize, bytes.size());
    EXPECT_EQ(riffSize, file.size() - 8);
    EXPECT_TRUE(WavData(file) == bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileCapture,
                         ::testing::Values(CaptureCase{"u8_mono", 8, 1}, CaptureCase{"s16_stereo", 16, 2},
                                           CaptureCase{"s24_stereo", 24, 2}, CaptureCase{"s32_mono", 32, 1},
                                           CaptureCase{"s32_stereo", 32, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

// One capture per process: reopening with the same format continues the file; another format
// continues in PATH-2.wav; choosing the backend again starts afresh.
TEST_F(WaveDevice, FileCaptureSpansDeviceOpensAndNumbersAFormatChange) {
    auto path = TempPath("spanning.wav");
    auto second = TempPath("spanning-2.wav");
    std::filesystem::remove(second);
    auto play = [&](const WAVEFORMATEX& format, std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(recorder.Open(&device, format), MMSYSERR_NOERROR);
        WriteStream(bytes, {});
        ASSERT_TRUE(recorder.WaitDone(headers.size()));
        for (auto& h : headers) waveOutUnprepareHeader(device, &h, sizeof h);
        ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        device = nullptr;
        std::lock_guard lock(recorder.mutex);
        recorder.messages.clear();
        recorder.done.clear();
    };
    const WAVEFORMATEX stereo = Pcm(2, 22050, 16);
    auto a = Pattern(stereo.nBlockAlign * 700u, 16);
    auto b = Pattern(stereo.nBlockAlign * 300u, 16);
    auto mono = Pattern(2 * 500u, 16);
    ASSERT_TRUE(wave::SetBackend("file:" + path.string()));
    play(stereo, a);
    play(stereo, b);
    play(Pcm(1, 22050, 16), mono);
    std::vector<std::uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_TRUE(WavData(ReadAll(path)) == both);
    EXPECT_TRUE(WavData(ReadAll(second)) == mono);
    // The header's sizes hold the whole capture.
    const auto file = ReadAll(path);
    DWORD dataSize = 0;
    std::memcpy(&dataSize, file.data() + 40, 4);
    EXPECT_EQ(dataSize, both.size());

    ASSERT_TRUE(wave::SetBackend("file:" + path.string()));
    play(stereo, b);
    EXPECT_TRUE(WavData(ReadAll(path)) == b);
}

struct VolumeCase {
    const char* name;
    unsigned bits;
    DWORD volume;
    std::vector<std::int64_t> in;
    std::vector<std::int64_t> out;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> Encode(unsigned bits, const std::vector<std::int64_t>& samples) {
    std::vector<std::uint8_t> bytes;
    for (auto s : samples)
        for (unsigned k = 0; k < bits / 8; ++k)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(s) >> (8 * k)));
    return bytes;
}

class VolumeScaling : public WaveDevice, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeScaling, FileCaptureRecordsScaledSamples) {
    const VolumeCase& c = GetParam();
    auto path = TempPath(std::string("volume-") + c.name + ".wav");
    Open("file:" + path.string(), Pcm(1, 8000, c.bits));
    ASSERT_EQ(waveOutSetVolume(device, c.volume), MMSYSERR_NOERROR);
    auto bytes = Encode(c.bits, c.in);
    WriteStream(bytes, {});
    ASSERT_TRUE(recorder.WaitDone(1));
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;
    EXPECT_EQ(WavData(ReadAll(path)), Encode(c.bits, c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, VolumeScaling,
    ::testing::Values(
        VolumeCase{"s16_full", 16, 0xFFFF, {32767, -32768, 1, -1}, {32767, -32768, 1, -1}},
        // The high word (a right-channel level elsewhere) is ignored.
        VolumeCase{"s16_half", 16, 0xFFFF8000, {32767, -32768, 100, -3}, {16383, -16384, 50, -1}},
        VolumeCase{"s16_mute", 16, 0, {32767, -32768}, {0, 0}},
        VolumeCase{"u8_half", 8, 0x8000, {255, 0, 128, 129}, {191, 64, 128, 128}},
        VolumeCase{"u8_mute", 8, 0, {255, 0}, {128, 128}},
        VolumeCase{"s24_half", 24, 0x8000, {8388607, -8388608}, {4194367, -4194368}},
        VolumeCase{"s32_half", 32, 0x8000, {2147483647, -2147483648LL}, {1073758207, -1073758208}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WaveDevice, VolumeKeepsTheLowWordAndBelongsToTheDevice) {
    ASSERT_EQ(waveOutSetVolume(nullptr, 0x1234ABCD), MMSYSERR_NOERROR);
    Open("fast", Pcm(2, 44100, 16));
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xABCDu);
}

TEST_F(WaveDevice, OneOpenerAtATime) {
    Open("fast", Pcm(2, 44100, 16));
    Recorder other;
    HWAVEOUT second = nullptr;
    EXPECT_EQ(other.Open(&second, Pcm(1, 8000, 8)), MMSYSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;
    ASSERT_EQ(other.Open(&second, Pcm(1, 8000, 8)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(second), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(second), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveDevice, AHeldCardAnswersInUseThenOpens) {
    ASSERT_TRUE(wave::SetBackend("fast"));
    gate.RefuseNext(2);
    int before = gate.Attempts();
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    EXPECT_EQ(recorder.Open(&device, format), MMSYSERR_ALLOCATED);
    EXPECT_EQ(recorder.Open(&device, format), MMSYSERR_ALLOCATED);
    ASSERT_EQ(recorder.Open(&device, format), MMSYSERR_NOERROR);
    EXPECT_EQ(gate.Attempts() - before, 3);
}

TEST_F(WaveDevice, ResetReturnsEveryBlockBeforeItReturnsAndKeepsThePause) {
    Open("null", Pcm(2, 8000, 16));
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    auto bytes = Pattern(4 * 8000 * 2);  // two seconds
    WriteStream(bytes, {8000, 8000, 8000});
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(recorder.DoneCount(), 4u);
    EXPECT_EQ(Position(), 0u);

    // Still paused: a new block stays queued until Restart.
    WAVEHDR& h = headers[0];
    h.dwBufferLength = 400;  // 100 frames
    ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(recorder.DoneCount(), 4u);
    EXPECT_EQ(Position(), 0u);
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    ASSERT_TRUE(recorder.WaitDone(5));
    EXPECT_EQ(Position(), 100u);
}

// "fast" returns blocks in batches on its own timer; whatever the writer's pace, a writer that
// cycles through a ring of prepared blocks (waiting for one to come back, as WaveOutput does)
// gets every block back, in order, and the last few come back without further writes.
TEST_F(WaveDevice, FastReturnsEveryBlockOfARingAtAnyPace) {
    Open("fast", Pcm(2, 44100, 16));
    constexpr std::size_t kRing = 8;
    constexpr DWORD kBlock = 4096;
    std::vector<std::uint8_t> pcm(kRing * kBlock);
    headers.assign(kRing, WAVEHDR{});
    for (std::size_t i = 0; i < kRing; ++i) {
        headers[i].lpData = reinterpret_cast<char*>(pcm.data() + i * kBlock);
        headers[i].dwBufferLength = kBlock;
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    std::vector<WAVEHDR*> written;
    // Back to back, about a decoder's pace, slower than a batch window, then back to back again.
    for (auto pace : {0us, 300us, 3000us, 0us}) {
        for (int n = 0; n < 40; ++n) {
            // At most the ring in flight: wait for the block that comes round again.
            if (written.size() >= kRing) {
                ASSERT_TRUE(recorder.WaitDone(written.size() - kRing + 1)) << written.size();
            }
            WAVEHDR* h = &headers[written.size() % kRing];
            ASSERT_EQ(waveOutWrite(device, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            written.push_back(h);
            if (pace > 0us) std::this_thread::sleep_for(pace);
        }
        ASSERT_TRUE(recorder.WaitDone(written.size())) << pace.count();
    }
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.done, written);
    EXPECT_EQ(Position(), written.size() * kBlock / 4);
}

// "fast" costs nothing to write to: a block written while the device runs comes back inside
// waveOutWrite, on the writer's thread, with no thread woken. Blocks queued while paused still
// come back from the device thread on restart, in order, after WOM_OPEN.
TEST_F(WaveDevice, FastHandsABlockBackInsideTheWriteWhileRunning) {
    Open("fast", Pcm(2, 44100, 16));
    std::vector<std::uint8_t> pcm(4 * 4096);
    headers.assign(4, WAVEHDR{});
    for (std::size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = reinterpret_cast<char*>(pcm.data() + i * 4096);
        headers[i].dwBufferLength = 4096;
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    const auto writer = std::this_thread::get_id();
    std::size_t written = 0;
    // Writes h until it comes back before the write returns (the device may still be sending
    // WOM_OPEN or handing earlier blocks back, which then come first, from its thread).
    auto writeUntilBackInside = [&](WAVEHDR& h) {
        for (int i = 0; i < 200; ++i) {
            if (waveOutWrite(device, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
            ++written;
            {
                std::lock_guard lock(recorder.mutex);
                if (recorder.messages.size() == 1 + written && recorder.senders.back() == writer) return true;
            }
            if (!recorder.WaitMessages(1 + written)) return false;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    };
    std::size_t insideAt[2] = {0, 0};  // the index in the record of each write handed back inside

    ASSERT_TRUE(writeUntilBackInside(headers[0]));
    insideAt[0] = written;
    // Paused: queued until the restart, then back from the device thread.
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &headers[1], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &headers[2], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    written += 2;
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.messages.size(), 1 + insideAt[0]) << "handed back while paused";
    }
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    ASSERT_TRUE(recorder.WaitMessages(1 + written));
    ASSERT_TRUE(writeUntilBackInside(headers[3]));
    insideAt[1] = written;

    const DWORD played = Position();
    // Closed here, so that the record ends with WOM_CLOSE.
    for (auto& h : headers) ASSERT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;
    headers.clear();

    std::lock_guard lock(recorder.mutex);
    const std::vector<UINT>& seen = recorder.messages;
    const std::vector<std::thread::id>& from = recorder.senders;
    ASSERT_EQ(seen.size(), written + 2);
    EXPECT_EQ(seen.front(), static_cast<UINT>(WOM_OPEN));
    EXPECT_EQ(seen.back(), static_cast<UINT>(WOM_CLOSE));
    for (std::size_t i = 1; i <= written; ++i) EXPECT_EQ(seen[i], static_cast<UINT>(WOM_DONE)) << i;
    EXPECT_EQ(from[insideAt[0]], writer);
    EXPECT_EQ(from[insideAt[1]], writer);
    EXPECT_NE(from[insideAt[0] + 1], writer) << "queued while paused";
    EXPECT_NE(from[insideAt[0] + 2], writer) << "queued while paused";
    EXPECT_EQ(played, written * 1024u);
}

// A real-time device hands played blocks back a quarter of the writer's ring at a time, never
// before each has been played: a writer that keeps a ring of 8 full gets them back in pairs,
// whether it waits for them on its own (the device's thread hands them over) or inside
// wave::WaitForReturn (they come back on the writer's thread). The last ones, which the writer
// no longer waits for, come back all the same. While the writer keeps coming for its blocks,
// the device's thread sleeps throughout.
class NullReturns : public WaveDevice, public ::testing::WithParamInterface<bool> {};

TEST_P(NullReturns, PlayedBlocksComeBackAQuarterOfTheRingAtATime) {
    const bool waitInside = GetParam();
    struct Returns {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::pair<WAVEHDR*, std::chrono::steady_clock::time_point>> done;
        std::vector<std::thread::id> senders;
        std::atomic<pid_t> deviceThread{0};
        static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
            auto* self = reinterpret_cast<Returns*>(instance);
            if (message == WOM_OPEN) self->deviceThread = gettid();
            if (message != WOM_DONE) return;
            std::lock_guard lock(self->mutex);
            self->done.emplace_back(reinterpret_cast<WAVEHDR*>(param1), std::chrono::steady_clock::now());
            self->senders.push_back(std::this_thread::get_id());
            self->changed.notify_all();
        }
        std::size_t Count() {
            std::lock_guard lock(mutex);
            return done.size();
        }
    } returns;
    ASSERT_TRUE(wave::SetBackend("null"));
    const WAVEFORMATEX format = Pcm(1, 8000, 16);
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Returns::Callback),
                          reinterpret_cast<DWORD_PTR>(&returns), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    constexpr std::size_t kRing = 8, kBlocks = 20;
    constexpr DWORD kBlockBytes = 800;  // 400 frames: 50 ms
    std::vector<std::uint8_t> pcm(kRing * kBlockBytes);
    headers.assign(kRing, WAVEHDR{});
    for (std::size_t i = 0; i < kRing; ++i) {
        headers[i].lpData = reinterpret_cast<char*>(pcm.data() + i * kBlockBytes);
        headers[i].dwBufferLength = kBlockBytes;
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    for (std::size_t i = 0; i < kRing; ++i) ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), 0u);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    long deviceSleeps = -1;
    for (std::size_t written = kRing; written < kBlocks; ++written) {
        // From the second pair on: the thread may have been asleep for the first already.
        if (written == kRing + 2) deviceSleeps = VoluntarySwitches(returns.deviceThread);
        if (waitInside) {
            while (returns.Count() <= written - kRing)
                ASSERT_EQ(wave::WaitForReturn(device), MMSYSERR_NOERROR);
        } else {
            std::unique_lock lock(returns.mutex);
            ASSERT_TRUE(
                returns.changed.wait_for(lock, 10s, [&] { return returns.done.size() > written - kRing; }));
        }
        ASSERT_EQ(waveOutWrite(device, &headers[written % kRing], sizeof(WAVEHDR)), 0u);
    }
    // Its deadline, the end of the queue, moved on with each write: it never came (the queue
    // ends 8 blocks, 400 ms, after each write; the writer wrote for 500 ms more).
    if (waitInside) {
        EXPECT_EQ(VoluntarySwitches(returns.deviceThread), deviceSleeps);
    }
    std::unique_lock lock(returns.mutex);
    ASSERT_TRUE(returns.changed.wait_for(lock, 10s, [&] { return returns.done.size() == kBlocks; }));
    std::size_t onWriter = 0;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        EXPECT_EQ(returns.done[i].first, &headers[i % kRing]) << i;
        // Played to its end first: block i ends (i + 1) * 50 ms after the restart.
        EXPECT_GE(returns.done[i].second - start, (i + 1) * 50ms) << i;
        // And held until the second of its pair is played.
        EXPECT_GE(returns.done[i].second - start, (i / 2 + 1) * 100ms) << i;
        onWriter += returns.senders[i] == std::this_thread::get_id();
    }
    // Waiting inside, the writer gets its blocks itself (the first pair may still come from the
    // device's thread, which was already asleep for it; a busy machine may delay the writer).
    if (waitInside)
        EXPECT_GE(onWriter, (kBlocks - kRing) / 2);
    else
        EXPECT_EQ(onWriter, 0u);
}

INSTANTIATE_TEST_SUITE_P(HowTheWriterWaits, NullReturns, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "InsideTheDevice" : "OnItsOwn"; });

// A writer waiting inside the device for blocks that cannot come (paused) is released by a
// reset from another thread, which gets every block back.
TEST_F(WaveDevice, AResetReleasesAWriterWaitingForItsBlocks) {
    Open("null", Pcm(1, 8000, 16));
    auto bytes = Pattern(8 * 800);
    headers.assign(8, WAVEHDR{});
    for (std::size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = reinterpret_cast<char*>(bytes.data() + i * 800);
        headers[i].dwBufferLength = 800;
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    for (auto& h : headers) ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    std::atomic<bool> released{false};
    std::thread writer([&] {
        EXPECT_EQ(wave::WaitForReturn(device), MMSYSERR_NOERROR);
        released = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(released.load());
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    writer.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(recorder.DoneCount(), headers.size());
    // Nothing queued: it returns at once; fast has no such wait.
    EXPECT_EQ(wave::WaitForReturn(device), MMSYSERR_NOERROR);
    waveOutReset(device);
    for (auto& h : headers) waveOutUnprepareHeader(device, &h, sizeof h);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;
    Open("fast", Pcm(1, 8000, 16));
    EXPECT_EQ(wave::WaitForReturn(device), MMSYSERR_NOTSUPPORTED);
}

TEST_F(WaveDevice, NullPlaysInRealTimeAndPauseStopsTheClock) {
    Open("null", Pcm(1, 8000, 16));
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    auto bytes = Pattern(2 * 4000);  // half a second
    WriteStream(bytes, {2000, 2000, 2000, 1000});
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(100ms);
    DWORD playing = Position();
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GT(playing, 0u);
    EXPECT_LE(playing, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 8 + 8);
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    DWORD paused = Position();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(Position(), paused);
    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    ASSERT_TRUE(recorder.WaitDone(headers.size()));
    // It cannot finish before half a second of playing time has passed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(Position(), 4000u);
}

TEST_F(WaveDevice, PositionIsInFramesOrBytes) {
    Open("fast", Pcm(2, 44100, 16));
    auto bytes = Pattern(4096);
    WriteStream(bytes, {});
    ASSERT_TRUE(recorder.WaitDone(1));
    MMTIME t{};
    t.wType = TIME_MS;
    ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.wType, TIME_SAMPLES);
    EXPECT_EQ(t.u.sample, 1024u);
    t.wType = TIME_BYTES;
    ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.u.cb, 4096u);
}

TEST_F(WaveDevice, MisuseIsAnsweredWithErrors) {
    Open("null", Pcm(2, 44100, 16));
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    std::vector<std::uint8_t> bytes(256);
    WAVEHDR unprepared{};
    unprepared.lpData = reinterpret_cast<char*>(bytes.data());
    unprepared.dwBufferLength = 256;
    EXPECT_EQ(waveOutWrite(device, &unprepared, sizeof unprepared), WAVERR_UNPREPARED);
    WriteStream(bytes, {});
    EXPECT_EQ(waveOutWrite(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutPause(reinterpret_cast<HWAVEOUT>(&unprepared)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetPosition(device, nullptr, sizeof(MMTIME)), MMSYSERR_INVALPARAM);
}

TEST_F(WaveDevice, FormatsOutsideLinearPcmAreRefused) {
    ASSERT_TRUE(wave::SetBackend("fast"));
    struct Case {
        const char* name;
        WAVEFORMATEX format;
    };
    WAVEFORMATEX adpcm = Pcm(2, 44100, 16);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX misaligned = Pcm(2, 44100, 16);
    misaligned.nBlockAlign = 2;
    for (const Case& c :
         {Case{"12 bits", Pcm(1, 8000, 12)}, Case{"3 channels", Pcm(3, 8000, 16)},
          Case{"rate 0", Pcm(1, 0, 16)}, Case{"adpcm tag", adpcm}, Case{"block align", misaligned}}) {
        EXPECT_EQ(recorder.Open(&device, c.format), WAVERR_BADFORMAT) << c.name;
        EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT)
            << c.name;
    }
    WAVEFORMATEX good = Pcm(2, 96000, 24);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutOpen(&device, 3, &good, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
}

TEST_F(WaveDevice, BackendChoice) {
    EXPECT_FALSE(wave::SetBackend("loud"));
    EXPECT_FALSE(wave::SetBackend("file:"));
    ASSERT_TRUE(wave::SetBackend("none"));
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    EXPECT_EQ(recorder.Open(&device, format), MMSYSERR_NODRIVER);
    ASSERT_TRUE(wave::SetBackend("null"));
    EXPECT_EQ(wave::Backend(), "null");
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

TEST_F(WaveDevice, UnwritableCaptureFailsTheOpen) {
    ASSERT_TRUE(wave::SetBackend("file:/nonexistent-dir/x/capture.wav"));
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    EXPECT_EQ(recorder.Open(&device, format), MMSYSERR_ERROR);
    EXPECT_EQ(device, nullptr);
}

}  // namespace
