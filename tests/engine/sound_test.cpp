// What the engine plays equals what the source decodes to on its own: nothing lost, repeated or
// altered at block boundaries, at the end of a file shorter than the output ring, or across
// pauses.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "EngineMedia.h"
#include "decoders/Mp3PcmConversion.h"

namespace {

struct Expected {
    Bytes pcm;
    int channels;
    int rate;
    int bits;
};

// The reference decode of a media file, computed right before the engine plays it (MP3: from
// the decoder's current residuals).
Expected Reference(const std::string& name) {
    EngineMedia& m = Media();
    const std::string ext = name.substr(name.find('.') + 1);
    const bool mono = name.rfind("mono22", 0) == 0;
    const int channels = mono ? 1 : 2, rate = mono ? 22050 : 44100;
    if (ext == "mp3") {
        const std::int32_t* r = Mp3Residuals();
        const std::int32_t start[2] = {r[0], r[1]};
        return {BareMp3Decode(ReadFile(m.device.Host(name)), start), channels, rate, 16};
    }
    if (ext == "ogg") return {BareTremorDecode(m.device.Host(name)), channels, rate, 16};
    Bytes file = ReadFile(m.device.Host(name));
    return {Bytes(file.begin() + 44, file.end()), channels, rate, 16};  // PcmWav's data chunk
}

void ExpectSame(const PlayedWav& got, const Expected& want, const std::string& what) {
    EXPECT_EQ(got.channels, want.channels) << what;
    EXPECT_EQ(got.rate, want.rate) << what;
    EXPECT_EQ(got.bits, want.bits) << what;
    ASSERT_EQ(got.pcm.size(), want.pcm.size()) << what;
    for (std::size_t i = 0; i < got.pcm.size(); ++i) {
        if (got.pcm[i] != want.pcm[i]) {
            ADD_FAILURE() << what << ": first difference at byte " << i << " of " << got.pcm.size();
            return;
        }
    }
}

class PlaysExactly : public ::testing::TestWithParam<const char*> {};

TEST_P(PlaysExactly, ToTheEnd) {
    ASSERT_TRUE(Media().encoded) << "lame or oggenc failed";
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    const std::string name = GetParam();
    const Expected want = Reference(name);
    ASSERT_FALSE(want.pcm.empty());
    ExpectSame(PlayToFile(engine, log, TempDevice::Device(name)), want, name);
    // The end of the run rewound the source: a second run plays the same again.
    const Expected again = Reference(name);
    ExpectSame(PlayToFile(engine, log, TempDevice::Device(name)), again, name + " again");
}

// Pauses and resumes at whatever moments the scheduler gives, while the run is going on.
TEST_P(PlaysExactly, AcrossPauses) {
    ASSERT_TRUE(Media().encoded);
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    const std::string name = GetParam();
    const Expected want = Reference(name);
    std::mt19937 random(42);
    const PlayedWav got = PlayToFile(engine, log, TempDevice::Device(name), [&] {
        for (int i = 0; i < 20 && engine.GetState() != PlayState::Stopped; ++i) {
            engine.TogglePause();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            if (engine.GetState() == PlayState::Paused) engine.TogglePause();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        }
        if (engine.GetState() == PlayState::Paused) engine.TogglePause();
    });
    ExpectSame(got, want, name + " with pauses");
}

INSTANTIATE_TEST_SUITE_P(Media, PlaysExactly,
                         ::testing::Values("long.mp3", "short.mp3", "mono22.mp3", "long.ogg", "short.ogg",
                                           "mono22.ogg", "long.wav", "short.wav", "mono22.wav"),
                         [](const auto& param) {
                             std::string n = param.param;
                             for (char& c : n) c = (c == '.') ? '_' : c;
                             return n;
                         });

// A file shorter than the ring is queued whole before the device starts, so the run waits for
// its end paused, then draining. Paused and resumed meanwhile, the run still plays to its end:
// the waiting run learns of the resume and starts the device.
TEST(Drain, AResumeWhileTheRunWaitsForItsEndStartsTheDevice) {
    Media();
    UseBackend("null");
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    ASSERT_TRUE(engine.Open(TempDevice::Device("short.wav").c_str()));
    ASSERT_TRUE(engine.Play());
    engine.TogglePause();
    if (engine.GetState() != PlayState::Paused) GTEST_SKIP() << "the 0.25 s run ended before the pause";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(engine.GetState(), PlayState::Paused);
    engine.TogglePause();
    EXPECT_TRUE(log.WaitForStop(0, 10000)) << "the run did not end after the resume";
    EXPECT_EQ(engine.GetState(), PlayState::Stopped);
}

// Converted WAV files play as the conversion manager decodes them (sox's own decode of the
// committed ADPCM fixtures), through the converting loop and its partial-block handling.
TEST(PlaysConverted, AdpcmFixtures) {
    Media();
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    for (const char* name : {"ima_stereo", "ms_mono"}) {
        const std::string base = std::string(TOVREL_TEST_DATA) + "/engine/" + name;
        const std::u16string path = Media().device.Write(std::string(name) + ".wav", ReadFile(base + ".wav"));
        const Bytes want = ReadFile(base + ".ref.raw");
        const PlayedWav got = PlayToFile(engine, log, path);
        EXPECT_EQ(got.bits, 16) << name;
        EXPECT_EQ(got.rate, 11025) << name;
        EXPECT_TRUE(got.pcm == want) << name << ": " << got.pcm.size() << " bytes against " << want.size();
    }
}

TEST(PlaysConverted, MuLawAndFloat) {
    Media();
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    // mu-law: every code in turn, many times, so that blocks are filled by several reads.
    Bytes codes;
    for (int i = 0; i < 40000; ++i) codes.push_back(static_cast<std::uint8_t>(i * 7));
    const std::u16string mu =
        Media().device.Write("mu.wav", RiffWave({{"fmt ", FmtBody(7, 1, 8000, 8)}, {"data", codes}}));
    PlayedWav got = PlayToFile(engine, log, mu);
    ASSERT_EQ(got.pcm.size(), codes.size() * 2);
    EXPECT_EQ(got.pcm[0] | got.pcm[1] << 8, 0x8284);  // code 0: -32124
    // Float: half scale stays half scale.
    Bytes floats;
    for (int i = 0; i < 30000; ++i) {
        float v = (i % 2) ? 0.5f : -0.5f;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        floats.insert(floats.end(), p, p + 4);
    }
    const std::u16string fl = Media().device.Write(
        "float.wav",
        RiffWave({{"fmt ", FmtBody(3, 2, 48000, 32)}, {"fact", {0x98, 0x3A, 0, 0}}, {"data", floats}}));
    got = PlayToFile(engine, log, fl);
    ASSERT_EQ(got.pcm.size(), floats.size() / 2);
    for (std::size_t i = 0; i + 3 < got.pcm.size(); i += 4) {
        ASSERT_EQ(got.pcm[i] | got.pcm[i + 1] << 8, 0xC000);
        ASSERT_EQ(got.pcm[i + 2] | got.pcm[i + 3] << 8, 0x4000);
    }
}

}  // namespace
