// WAV files beyond the common codecs: GSM 6.10. References come from sox, which decodes
// independently of the player.
#include <gtest/gtest.h>

#include <string>

#include "EngineMedia.h"

namespace {

std::unique_ptr<PlayerEngine> NewEngine(MessageLog& log) {
    auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    engine->SetNotifyWindow(log.Window());
    return engine;
}

TEST(Formats, GsmWavPlaysAsSoxDecodesIt) {
    EngineMedia& m = Media();
    WriteFile(m.device.Host("gsm-src.wav"), PcmWav(1, 8000, 16, TestSignal(1, 8000, 1.3, 5)));
    const std::string dir = m.device.Host("").string();
    ASSERT_TRUE(RunTool(
        "cd '" + dir +
        "' && sox gsm-src.wav -e gsm-full-rate gsm.wav && sox gsm.wav -t raw -e signed -b 16 gsm.raw"));
    const Bytes want = ReadFile(m.device.Host("gsm.raw"));
    ASSERT_FALSE(want.empty());

    MessageLog log;
    auto engine = NewEngine(log);
    // Twice: the rewind at the end of a run starts the codec's history anew.
    for (int run = 0; run < 2; ++run) {
        const PlayedWav got = PlayToFile(*engine, log, TempDevice::Device("gsm.wav"));
        EXPECT_EQ(got.channels, 1);
        EXPECT_EQ(got.rate, 8000);
        EXPECT_EQ(got.bits, 16);
        EXPECT_TRUE(got.pcm == want) << "run " << run << ": " << got.pcm.size() << " bytes against "
                                     << want.size();
    }
    EXPECT_EQ(engine->GetDuration(), 1300);  // from the fact chunk
}

}  // namespace
