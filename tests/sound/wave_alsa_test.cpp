// The alsa backend through ALSA's plugins, since the machines here have no sound card: a
// configuration whose default PCM is the `file` plugin over the `null` plugin, so what reaches
// "the card" lands in a raw file; and our own test card (alsa_test_card.cpp), which plays in
// real time, can run dry, and can be held busy. ALSA re-reads its configuration when
// ALSA_CONFIG_PATH changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

class AlsaBackend : public ::testing::Test {
protected:
    void SetUp() override {
        waveOutSetVolume(nullptr, 0xFFFF);
        // A file per test: ALSA notices a changed configuration by its file names and times.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        config = TempPath("alsa-" + name + ".conf");
        raw = TempPath("alsa-" + name + ".raw");
        std::filesystem::remove(raw);
        std::ofstream(config) << "pcm.!default {\n"
                                 "  type file\n"
                                 "  slave.pcm { type null }\n"
                                 "  file \""
                              << raw.string()
                              << "\"\n"
                                 "  format \"raw\"\n"
                                 "}\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        waveOutSetVolume(nullptr, 0xFFFF);
    }

    // Plays `bytes` in blocks of `blockBytes` to completion and closes the device.
    void Play(const WAVEFORMATEX& format, std::vector<std::uint8_t>& bytes, DWORD blockBytes) {
        Recorder recorder;
        HWAVEOUT device = nullptr;
        ASSERT_EQ(recorder.Open(&device, format), MMSYSERR_NOERROR);
        std::vector<WAVEHDR> headers((bytes.size() + blockBytes - 1) / blockBytes);
        for (std::size_t i = 0; i < headers.size(); ++i) {
            headers[i].lpData = reinterpret_cast<char*>(bytes.data() + i * blockBytes);
            headers[i].dwBufferLength =
                static_cast<DWORD>(std::min<std::size_t>(blockBytes, bytes.size() - i * blockBytes));
            ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
        EXPECT_TRUE(recorder.WaitDone(headers.size()));
        MMTIME t{};
        t.wType = TIME_SAMPLES;
        waveOutGetPosition(device, &t, sizeof t);
        EXPECT_EQ(t.u.sample, bytes.size() / format.nBlockAlign);
        waveOutReset(device);
        for (auto& h : headers) waveOutUnprepareHeader(device, &h, sizeof h);
        ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    }

    std::filesystem::path config;
    std::filesystem::path raw;
};

TEST_F(AlsaBackend, WhatArrivesEqualsWhatWasWritten) {
    ASSERT_TRUE(wave::SetBackend("alsa"));
    for (unsigned bits : {16u, 24u, 8u}) {
        SCOPED_TRACE(bits);
        WAVEFORMATEX format = Pcm(2, 44100, bits);
        auto bytes = Pattern(format.nBlockAlign * 13000u, bits);
        Play(format, bytes, 4099);  // blocks end inside frames
        EXPECT_TRUE(ReadAll(raw) == bytes);
    }
}

TEST_F(AlsaBackend, VolumeScalesWhatReachesTheCard) {
    ASSERT_TRUE(wave::SetBackend("alsa"));
    ASSERT_EQ(waveOutSetVolume(nullptr, 0x8000), MMSYSERR_NOERROR);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 2000; ++i) {
        std::int16_t s = i % 2 ? 32767 : -32768;
        bytes.push_back(static_cast<std::uint8_t>(s));
        bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    Play(Pcm(1, 8000, 16), bytes, 1000);
    auto out = ReadAll(raw);
    ASSERT_EQ(out.size(), bytes.size());
    for (std::size_t i = 0; i < out.size(); i += 2) {
        auto s = static_cast<std::int16_t>(out[i] | out[i + 1] << 8);
        ASSERT_EQ(s, (i / 2) % 2 ? 16383 : -16384) << i;
    }
}

TEST_F(AlsaBackend, AutoUsesTheCardWhenItOpens) {
    ASSERT_TRUE(wave::SetBackend("auto"));
    WAVEFORMATEX format = Pcm(1, 8000, 16);
    auto bytes = Pattern(800);
    Play(format, bytes, 800);
    EXPECT_EQ(wave::Backend(), "alsa");
    EXPECT_TRUE(ReadAll(raw) == bytes);
}

TEST_F(AlsaBackend, AutoFallsBackToNullWithoutACard) {
    std::ofstream(config) << "pcm.elsewhere { type null }\n";
    ASSERT_TRUE(wave::SetBackend("auto"));
    WAVEFORMATEX format = Pcm(1, 8000, 16);
    auto bytes = Pattern(160);
    Play(format, bytes, 160);
    EXPECT_EQ(wave::Backend(), "null");
    EXPECT_FALSE(std::filesystem::exists(raw));
}

// The test card plays in real time: a writer that lets it run dry meets an underrun, which is
// recovered at the next write; nothing is lost and the position counts every frame.
TEST_F(AlsaBackend, UnderrunIsRecoveredAndLosesNothing) {
    auto xruns = TempPath("alsa-xruns.txt");
    std::filesystem::remove(xruns);
    std::ofstream(config) << "pcm_type.tovreltest { lib \"" TOVREL_TEST_ALSA_CARD "\" }\n"
                          << "pcm.!default { type tovreltest file \"" << raw.string() << "\" xruns \""
                          << xruns.string() << "\" }\n";
    ASSERT_TRUE(wave::SetBackend("alsa"));
    WAVEFORMATEX format = Pcm(2, 8000, 16);
    auto bytes = Pattern(format.nBlockAlign * 2400u);  // 0.3 s
    Recorder recorder;
    HWAVEOUT device = nullptr;
    ASSERT_EQ(recorder.Open(&device, format), MMSYSERR_NOERROR);
    std::vector<WAVEHDR> headers(3);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = reinterpret_cast<char*>(bytes.data() + i * 3200);
        headers[i].dwBufferLength = 3200;  // 0.1 s each
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // One block, played out; then the card runs dry for a while before the next two.
    ASSERT_EQ(waveOutWrite(device, &headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_TRUE(recorder.WaitDone(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (std::size_t i = 1; i < headers.size(); ++i)
        ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_TRUE(recorder.WaitDone(3));
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    waveOutGetPosition(device, &t, sizeof t);
    EXPECT_EQ(t.u.sample, 2400u);
    for (auto& h : headers) waveOutUnprepareHeader(device, &h, sizeof h);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_TRUE(ReadAll(raw) == bytes);
    EXPECT_FALSE(ReadAll(xruns).empty()) << "the card never ran dry";
}

// A writer that keeps a ring of blocks queued and waits for them inside the device, as the
// player does, keeps the card filled each time its played blocks go back: the card, which wakes
// a poller only when it runs low, wakes nobody in between, and the device's thread sleeps.
TEST_F(AlsaBackend, AWriterThatKeepsTheCardFilledWakesOnlyForItsBlocks) {
    std::ofstream(config) << "pcm_type.tovreltest { lib \"" TOVREL_TEST_ALSA_CARD "\" }\n"
                          << "pcm.!default { type tovreltest file \"" << raw.string() << "\" }\n";
    ASSERT_TRUE(wave::SetBackend("alsa"));
    const WAVEFORMATEX format = Pcm(1, 8000, 16);
    constexpr std::size_t kRing = 8, kBlocks = 32;
    constexpr DWORD kBlockBytes = 1600;  // 100 ms
    std::vector<std::uint8_t> pcm = Pattern(kRing * kBlockBytes);
    std::atomic<pid_t> deviceThread{0};
    struct Context {
        Recorder recorder;
        std::atomic<pid_t>* device;
        static void Callback(HWAVEOUT h, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2) {
            auto* self = reinterpret_cast<Context*>(instance);
            if (message == WOM_OPEN) *self->device = gettid();
            Recorder::Callback(h, message, reinterpret_cast<DWORD_PTR>(&self->recorder), p1, p2);
        }
    } context{{}, &deviceThread};
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Context::Callback),
                          reinterpret_cast<DWORD_PTR>(&context), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<WAVEHDR> headers(kRing);
    for (std::size_t i = 0; i < kRing; ++i) {
        headers[i].lpData = reinterpret_cast<char*>(pcm.data() + i * kBlockBytes);
        headers[i].dwBufferLength = kBlockBytes;
        ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    constexpr std::size_t kSteadyFrom = 12;  // the start settled
    long writerSleeps = 0, deviceSleeps = 0;
    for (std::size_t written = kRing; written < kBlocks; ++written) {
        if (written == kSteadyFrom) {
            writerSleeps = VoluntarySwitches(gettid());
            deviceSleeps = VoluntarySwitches(deviceThread);
        }
        while (context.recorder.DoneCount() <= written - kRing)
            ASSERT_EQ(wave::WaitForReturn(device), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &headers[written % kRing], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    writerSleeps = VoluntarySwitches(gettid()) - writerSleeps;
    deviceSleeps = VoluntarySwitches(deviceThread) - deviceSleeps;
    // Blocks go back in pairs: 10 wake-ups for these 20 blocks (2 s). Watching for room at
    // every period would take 40 more; a few spare for a busy machine.
    EXPECT_LE(writerSleeps, static_cast<long>((kBlocks - kSteadyFrom) / 2 + 4));
    EXPECT_LE(deviceSleeps, 2);
    ASSERT_TRUE(context.recorder.WaitDone(kBlocks));
    for (auto& h : headers) waveOutUnprepareHeader(device, &h, sizeof h);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(ReadAll(raw).size(), kBlocks * kBlockBytes) << "every block reached the card";
}

// A card that another program holds answers "busy": the device says it is in use, and "auto"
// does not play silently instead of it.
TEST_F(AlsaBackend, BusyCardAnswersInUse) {
    std::ofstream(config) << "pcm_type.tovreltest { lib \"" TOVREL_TEST_ALSA_CARD "\" }\n"
                          << "pcm.!default { type tovreltest busy true }\n";
    for (const char* backend : {"alsa", "auto"}) {
        SCOPED_TRACE(backend);
        ASSERT_TRUE(wave::SetBackend(backend));
        Recorder recorder;
        HWAVEOUT device = nullptr;
        EXPECT_EQ(recorder.Open(&device, Pcm(2, 44100, 16)), MMSYSERR_ALLOCATED);
        if (device) waveOutClose(device);
    }
}

TEST_F(AlsaBackend, UnknownDeviceIsNoDriver) {
    ASSERT_TRUE(wave::SetBackend("alsa:no_such_pcm"));
    Recorder recorder;
    HWAVEOUT device = nullptr;
    EXPECT_EQ(recorder.Open(&device, Pcm(2, 44100, 16)), MMSYSERR_NODRIVER);
}

}  // namespace
