// Seeks land where each kind says (WAV on frames or block-align boundaries, Ogg Vorbis on
// pages, MP3 at the computed offset plus a resync) and only audio from the new position is
// heard after them; a seek during the final drain goes on playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "EngineMedia.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Seek.h"
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

// Plays name, pausing at once, seeking to ms while paused and resuming: what is heard is a
// prefix of the start (whatever played before the pause) followed by the audio from the seek.
// On the fast backend a run may end before the pause reaches it (a busy machine can hold the
// test thread back that long); such a try is repeated.
PlayedWav PlayWithPausedSeek(const std::u16string& path, std::int32_t ms) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
        PlayerEngine& engine = *engineOwner;
        MessageLog log;
        engine.SetNotifyWindow(log.Window());
        bool paused = false;
        PlayedWav got = PlayToFile(engine, log, path, [&] {
            engine.TogglePause();
            paused = engine.GetState() == PlayState::Paused;
            if (!paused) return;
            const bool sought = engine.Seek(ms);
            // The run may also end just as the pause comes (its last block played then): the
            // engine is Stopped, as for a track that ended; that try is repeated too.
            if (engine.GetState() == PlayState::Stopped) {
                paused = false;
                return;
            }
            EXPECT_TRUE(sought);
            EXPECT_EQ(engine.GetState(), PlayState::Paused);
            engine.TogglePause();
        });
        if (paused) return got;
    }
    ADD_FAILURE() << "every run ended before it could be paused";
    return {};
}

// got = start[0:k] + tail, for some k; with tolerance for MP3's process-wide rounding residual.
void ExpectPrefixThenTail(const Bytes& got, const Bytes& start, const Bytes& tail, int tolerance = 0) {
    ASSERT_GE(got.size(), tail.size());
    const std::size_t k = got.size() - tail.size();
    ASSERT_LE(k, start.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(k), start.begin()))
        << "the audio before the seek is not the start";
    for (std::size_t i = 0; i + 1 < tail.size(); i += 2) {
        const int a = static_cast<std::int16_t>(got[k + i] | got[k + i + 1] << 8);
        const int b = static_cast<std::int16_t>(tail[i] | tail[i + 1] << 8);
        if (std::abs(a - b) > tolerance) {
            ADD_FAILURE() << "after the seek, sample " << i / 2 << " of " << tail.size() / 2 << ": " << a
                          << " against " << b;
            return;
        }
    }
}

TEST(Seek, WavPcmLandsOnTheFrame) {
    EngineMedia& m = Media();
    const std::int32_t ms = 1234;
    const std::size_t offset = static_cast<std::size_t>(ms * 44100 / 1000) * 4;
    const PlayedWav got = PlayWithPausedSeek(TempDevice::Device("long.wav"), ms);
    ExpectPrefixThenTail(got.pcm, m.longPcm,
                         Bytes(m.longPcm.begin() + static_cast<std::ptrdiff_t>(offset), m.longPcm.end()));
}

TEST(Seek, ConvertedWavLandsOnABlockBoundary) {
    Media();
    // The fixture's blocks repeated: ADPCM blocks decode on their own, so the reference repeats
    // too, and the run is long enough to be paused.
    const std::string base = std::string(TOVREL_TEST_DATA) + "/engine/ima_stereo";
    const Bytes fixture = ReadFile(base + ".wav"), once = ReadFile(base + ".ref.raw");
    const Bytes format(fixture.begin() + 20, fixture.begin() + 20 + 20);  // the fmt chunk's body
    const Bytes blocks(fixture.end() - 2560, fixture.end());
    Bytes data, ref;
    for (int i = 0; i < 40; ++i) {
        data.insert(data.end(), blocks.begin(), blocks.end());
        ref.insert(ref.end(), once.begin(), once.end());
    }
    const std::u16string path =
        Media().device.Write("seek-ima.wav", RiffWave({{"fmt ", format}, {"data", data}}));
    // 11178 bytes a second: 100 ms is byte 1117, rounded down to the third 512-byte block; each
    // block gives 505 stereo frames.
    const PlayedWav got = PlayWithPausedSeek(path, 100);
    ExpectPrefixThenTail(got.pcm, ref, Bytes(ref.begin() + 2 * 505 * 4, ref.end()));
}

TEST(Seek, OggLandsOnAPage) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    const std::int32_t ms = 1500;
    const PlayedWav got = PlayWithPausedSeek(TempDevice::Device("long.ogg"), ms);
    ExpectPrefixThenTail(got.pcm, BareTremorDecode(m.device.Host("long.ogg")),
                         BareTremorDecode(m.device.Host("long.ogg"), std::int64_t{ms} * 44100 / 1000));
}

TEST(Seek, Mp3LandsOnTheFrameAfterTheComputedOffset) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    const std::int32_t ms = 2000;
    // Where the seek must land, worked out here rather than by the seek search: the sample frame
    // of 2 s, its whole MPEG frames times the mean frame length past the start of the audio
    // (both from the duration scan), then the first frame starting there or later, found by
    // walking the stream header by header.
    auto fileOwner = std::make_unique<FileSource>();
    FileSource& file = *fileOwner;
    ASSERT_TRUE(file.Open(TempDevice::Device("long.mp3").c_str()));
    Mp3StreamInfo info{};
    ASSERT_TRUE(ScanMp3Duration(file, info));
    ASSERT_EQ(info.format.sampleRate, 44100);
    ASSERT_EQ(info.format.samplesPerFrame, 1152);
    const std::int64_t computed =
        info.audioStart + std::int64_t{44100 * ms / 1000 / 1152} * info.format.frameLength;
    const Bytes stream = ReadFile(m.device.Host("long.mp3"));
    std::int64_t frameOffset = info.audioStart;
    MpegFrameHeader h;
    while (frameOffset < computed) {
        ASSERT_TRUE(ParseFrameHeader(ReadHeaderWord(stream.data() + frameOffset), h)) << frameOffset;
        frameOffset += h.frameLength;
    }
    ASSERT_LT(frameOffset + 4, static_cast<std::int64_t>(stream.size()));
    // The search finds that frame (what the engine then plays is checked below).
    Mp3SeekTarget target{};
    ASSERT_TRUE(FindMp3SeekTarget(file, info, ms, target));
    EXPECT_GE(target.frameOffset, target.computedOffset);
    EXPECT_EQ(target.computedOffset, computed);
    EXPECT_EQ(target.frameOffset, frameOffset);
    file.Close();

    const std::int32_t zero[2] = {0, 0};
    const Bytes tail =
        BareMp3Decode(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(frameOffset), stream.end()), zero);
    const PlayedWav got = PlayWithPausedSeek(TempDevice::Device("long.mp3"), ms);
    // The rounding residual carries over from whatever was decoded before: one step of slack.
    ExpectPrefixThenTail(got.pcm, BareMp3Decode(stream, zero), tail, 1);
}

TEST(Seek, DuringTheFinalDrainTheRunGoesOn) {
    Media();
    UseBackend("null");  // plays in real time: the drain of a short file takes its length
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    ASSERT_TRUE(engine.Open(TempDevice::Device("short.wav").c_str()));
    ASSERT_TRUE(engine.Play());
    // The whole file fits the ring: the device starts only once the thread drains.
    ASSERT_TRUE(log.WaitFor([&] { return engine.GetPosition() > 0; }));
    const std::size_t atSeek = log.entries.size();
    ASSERT_TRUE(engine.Seek(50));
    ASSERT_TRUE(log.WaitForStop(0));
    EXPECT_EQ(log.CountState(PlayState::Stopped), 1u);
    // Blocks were written again after the seek, from the new position, before the end: their
    // levels, then, a drain later, the end's 0, 0. A run that ended at the seek posts only those.
    const auto levelsAfterSeek =
        std::count_if(log.entries.begin() + static_cast<std::ptrdiff_t>(atSeek), log.entries.end(),
                      [](const auto& e) { return e.message == ENGINE_MSG_LEVELS; });
    EXPECT_GE(levelsAfterSeek, 2) << "entries after the seek: " << log.entries.size() - atSeek;
    EXPECT_EQ(engine.GetPosition(), 0);
}

}  // namespace
