// Stop rewinds the open source as a seek to the start does: whatever moment a run is stopped
// at, the next Play on the same open source plays exactly what a fresh open plays, for every
// kind of source and for converted WAV formats whose converter keeps partial source blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "EngineMedia.h"
#include "decoders/Mp3PcmConversion.h"

namespace {

// A WAVE_FORMAT_EXTENSIBLE fmt chunk (sub-format 1 integer PCM, 3 float).
Bytes ExtensibleFmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint8_t subtype) {
    Bytes b = FmtBody(0xFFFE, channels, rate, bits);
    const Bytes extra = {22,   0,    static_cast<std::uint8_t>(bits),
                         0,    3,    0,
                         0,    0,    subtype,
                         0,    0,    0,
                         0,    0,    0x10,
                         0,    0x80, 0,
                         0,    0xAA, 0,
                         0x38, 0x9B, 0x71};
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

// The 16-bit test signal widened to 24-bit samples (a low byte that changes from sample to
// sample, so that a shifted decode cannot pass for the right one).
Bytes Widen24(const Bytes& pcm16) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < pcm16.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(i * 37));
        out.push_back(pcm16[i]);
        out.push_back(pcm16[i + 1]);
    }
    return out;
}

Bytes ToDoubles(const Bytes& pcm16) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < pcm16.size(); i += 2) {
        const double v = static_cast<std::int16_t>(pcm16[i] | pcm16[i + 1] << 8) / 32768.0;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    }
    return out;
}

struct Source {
    std::string name;
    std::u16string path;
};

std::vector<Source> Sources() {
    EngineMedia& m = Media();
    const Bytes pcm = TestSignal(2, 44100, 2.0, 21);
    const std::uint32_t frames = static_cast<std::uint32_t>(pcm.size() / 4);
    const Bytes fact = {static_cast<std::uint8_t>(frames), static_cast<std::uint8_t>(frames >> 8),
                        static_cast<std::uint8_t>(frames >> 16), 0};
    const Bytes ima = ReadFile(std::string(TOVREL_TEST_DATA) + "/engine/ima_stereo.wav");
    return {
        {"long.mp3", TempDevice::Device("long.mp3")},
        {"long.ogg", TempDevice::Device("long.ogg")},
        {"long.wav", TempDevice::Device("long.wav")},
        {"extensible 24-bit", m.device.Write("ext24.wav", RiffWave({{"fmt ", ExtensibleFmt(2, 44100, 24, 1)},
                                                                    {"data", Widen24(pcm)}}))},
        {"float 64-bit", m.device.Write("f64.wav", RiffWave({{"fmt ", FmtBody(3, 2, 44100, 64)},
                                                             {"fact", fact},
                                                             {"data", ToDoubles(pcm)}}))},
        {"IMA ADPCM", m.device.Write("ima_replay.wav", ima)},
    };
}

// Plays the open source to its end on the file backend; empty when the run did not start.
Bytes PlayOpenSource(PlayerEngine& engine, MessageLog& log) {
    static int counter = 0;
    const auto out = Media().device.Host("replay-" + std::to_string(++counter) + ".wav");
    UseBackend("file:" + out.string());
    const std::size_t from = log.entries.size();
    if (!engine.Play()) return {};
    EXPECT_TRUE(log.WaitForStop(from));
    return ReadPlayedWav(out).pcm;
}

TEST(StopThenPlay, ReplaysWhatAFreshOpenPlaysWheneverTheRunWasStopped) {
    ASSERT_TRUE(Media().encoded) << "lame or oggenc failed";
    for (const Source& source : Sources()) {
        auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
        PlayerEngine& engine = *engineOwner;
        MessageLog log;
        engine.SetNotifyWindow(log.Window());
        const bool mp3 = source.name.ends_with(".mp3");
        ASSERT_TRUE(engine.Open(source.path.c_str())) << source.name;
        // MP3 output depends on the process-wide residuals, so its reference is taken right
        // before each replay; the other kinds decode the same on every fresh open.
        const Bytes fresh = mp3 ? Bytes{} : PlayOpenSource(engine, log);
        if (!mp3) {
            ASSERT_FALSE(fresh.empty()) << source.name;
        }
        for (int stopAfterMs : {0, 15, 40, 90, 160}) {
            SCOPED_TRACE(source.name + ", stopped after " + std::to_string(stopAfterMs) + " ms");
            ASSERT_TRUE(engine.Open(source.path.c_str()));
            UseBackend("null");  // real time: the run is somewhere in the middle when stopped
            ASSERT_TRUE(engine.Play());
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            engine.Stop();
            log.Pump();  // the stopped run's own end, so that it is not taken for the replay's
            EXPECT_EQ(engine.GetPosition(), 0);
            Bytes want = fresh;
            if (mp3) {
                const std::int32_t* r = Mp3Residuals();
                const std::int32_t start[2] = {r[0], r[1]};
                want = BareMp3Decode(ReadFile(Media().device.Host(source.name)), start);
            }
            const Bytes replay = PlayOpenSource(engine, log);
            ASSERT_EQ(replay.size(), want.size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < want.size(); ++i) differing += replay[i] != want[i];
            EXPECT_EQ(differing, 0u) << "bytes of " << want.size();
        }
    }
}

}  // namespace
