// Every file under tests/data/regressions: a clear refusal or play, seeks at 20 positions and
// play to the end, never a crash or a hang. The sanitizer builds run it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "EngineMedia.h"
#include "decoders/OggDecoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeeks = 20;

std::vector<fs::path> RegressionFiles() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(TOVREL_TEST_DATA) / "regressions")) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Reads until the decoder stops giving PCM; every read stays inside the buffer it is given.
int ReadOn(OggDecoder& ogg, int maxReads) {
    std::vector<std::uint8_t> buffer(8192 + 1, 0xEE);
    int reads = 0;
    for (; reads < maxReads; ++reads) {
        int written = -1;
        const OggResult r = ogg.ReadPcm(buffer.data(), 8192, &written);
        EXPECT_TRUE(written >= 0 && written <= 8192);
        EXPECT_EQ(buffer[8192], 0xEE);
        if (r != OggOk) break;
    }
    return reads;
}

// The decoder alone: what the engine's seeks do to it, without the timing of a playback run.
TEST(RegressionFiles, OggDecoderSeeksAndPlaysOn) {
    EngineMedia& m = Media();
    for (const fs::path& file : RegressionFiles()) {
        if (file.extension() != ".ogg") continue;
        SCOPED_TRACE(file.filename().string());
        const std::u16string path = m.device.Write(file.filename().string(), ReadFile(file));
        std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(path);
        if (!ogg) continue;  // refused: nothing left open (the leak check sees the rest)
        const std::int64_t total = ogg->TotalSamples();
        ReadOn(*ogg, 4);
        for (int i = 0; i < kSeeks; ++i) {
            const std::int64_t position = std::int64_t{total} * i / kSeeks;
            if (ogg->SeekSample(position)) {
                EXPECT_LE(ogg->TellSample(), position);
            }
            ReadOn(*ogg, 3);
        }
        EXPECT_LT(ReadOn(*ogg, 100000), 100000) << "the reads never ended";
    }
}

// The whole engine: play, 20 seeks while the run goes on, then to the end.
TEST(RegressionFiles, EngineSeeksAndPlaysToTheEnd) {
    EngineMedia& m = Media();
    for (const fs::path& file : RegressionFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::u16string path = m.device.Write(file.filename().string(), ReadFile(file));
        auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
        MessageLog log;
        engine->SetNotifyWindow(log.Window());
        UseBackend("null");
        if (!engine->Open(path.c_str())) continue;
        const std::int32_t duration = engine->GetDuration();
        const std::size_t from = log.entries.size();
        ASSERT_TRUE(engine->Play());
        for (int i = 0; i < kSeeks; ++i) {
            engine->Seek(duration * i / kSeeks);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(log.WaitForStop(from)) << "the run did not end";
        engine->Close();
    }
}

}  // namespace
