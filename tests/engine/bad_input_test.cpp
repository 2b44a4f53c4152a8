// Broken and odd input: the open step refuses what it cannot play and plays the rest; runs over
// damaged data end without a crash or a hang.
#include <gtest/gtest.h>

#include <fstream>

#include "EngineMedia.h"
#include "decoders/Mp3PcmConversion.h"
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

// Sample frames of a clean Ogg Vorbis stream decodable from its bytes before `damage`: the
// granule position of the last page that ends by then.
std::int64_t OggFramesBefore(const Bytes& ogg, std::size_t damage) {
    std::int64_t frames = 0;
    std::size_t p = 0;
    while (p + 27 <= ogg.size() && ogg[p] == 'O' && ogg[p + 1] == 'g' && ogg[p + 2] == 'g' &&
           ogg[p + 3] == 'S') {
        const std::size_t segments = ogg[p + 26];
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments && p + 27 + i < ogg.size(); ++i) length += ogg[p + 27 + i];
        if (p + length > damage) break;
        std::uint64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = granule << 8 | ogg[p + 6 + static_cast<std::size_t>(i)];
        if (granule != ~std::uint64_t{0})
            frames = static_cast<std::int64_t>(granule);  // all ones: no packet ends here
        p += length;
    }
    return frames;
}

// Sample frames of a clean MP3 stream (no ID3v2 tag) decodable from its bytes before `damage`:
// those of every frame that ends by then.
std::int64_t Mp3FramesBefore(const Bytes& mp3, std::size_t damage) {
    std::int64_t frames = 0;
    std::size_t p = 0;
    MpegFrameHeader h;
    while (p + 4 <= mp3.size() && ParseFrameHeader(ReadHeaderWord(mp3.data() + p), h) &&
           p + static_cast<std::size_t>(h.frameLength) <= damage) {
        frames += h.samplesPerFrame;
        p += static_cast<std::size_t>(h.frameLength);
    }
    return frames;
}

Bytes Pcm(std::size_t bytes) {
    Bytes b(bytes);
    for (std::size_t i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return b;
}

const Bytes kFmt = FmtBody(1, 2, 8000, 16);

TEST(WavOpen, TableOfFiles) {
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        std::int32_t durationMs;  // when it opens
    };
    Bytes extensibleNoExtra = FmtBody(0xFFFE, 2, 8000, 16);
    Bytes truncatedData = RiffWave({{"fmt ", kFmt}, {"data", Pcm(3200), 32000}});
    Bytes brokenList = RiffWave({{"fmt ", kFmt}, {"LIST", Pcm(10), 0x7FFFFFF0}, {"data", Pcm(3200)}});
    const Case cases[] = {
        {"plain", RiffWave({{"fmt ", kFmt}, {"data", Pcm(32000)}}), true, 1000},
        {"LIST between fmt and data", RiffWave({{"fmt ", kFmt}, {"LIST", Pcm(33)}, {"data", Pcm(3200)}}), true, 100},
        {"JUNK before fmt", RiffWave({{"JUNK", Pcm(28)}, {"fmt ", kFmt}, {"data", Pcm(3200)}}), true, 100},
        {"data that looks like \"data\" in a LIST", RiffWave({{"fmt ", kFmt}, {"LIST", {'d', 'a', 't', 'a', 1, 0, 0, 0}}, {"data", Pcm(6400)}}), true, 200},
        {"empty data, later data", RiffWave({{"fmt ", kFmt}, {"data", {}}, {"data", Pcm(3200)}}), true, 100},
        {"empty data runs to the end", RiffWave({{"fmt ", kFmt}, {"data", Pcm(3200), 0}}), true, 100},
        {"data larger than the file", truncatedData, true, 100},
        {"broken chunk size: byte scan", brokenList, true, 100},
        {"zero channels", RiffWave({{"fmt ", FmtBody(1, 0, 8000, 16, 4)}, {"data", Pcm(3200)}}), false, 0},
        {"zero bits", RiffWave({{"fmt ", FmtBody(1, 2, 8000, 0, 4)}, {"data", Pcm(3200)}}), false, 0},
        {"zero rate", RiffWave({{"fmt ", FmtBody(1, 2, 0, 16, 4, 32000)}, {"data", Pcm(3200)}}), false, 0},
        {"zero block align", RiffWave({{"fmt ", FmtBody(1, 2, 8000, 12, 0, 32000)}, {"data", Pcm(3200)}}), false, 0},
        {"block align over 4096", RiffWave({{"fmt ", FmtBody(0x11, 1, 8000, 4, 8192, 4000)}, {"data", Pcm(3200)}}), false, 0},
        {"nine channels", RiffWave({{"fmt ", FmtBody(1, 9, 8000, 16)}, {"data", Pcm(3200)}}), false, 0},
        {"unknown codec", RiffWave({{"fmt ", FmtBody(0x22, 1, 8000, 0, 32, 1067)}, {"data", Pcm(3200)}}), false, 0},
        {"extensible without its extra bytes", RiffWave({{"fmt ", extensibleNoExtra}, {"data", Pcm(3200)}}), false, 0},
        {"fmt too short", RiffWave({{"fmt ", Bytes(kFmt.begin(), kFmt.begin() + 12)}, {"data", Pcm(3200)}}), false, 0},
        {"no data chunk", RiffWave({{"fmt ", kFmt}, {"LIST", Pcm(64)}}), false, 0},
        {"not WAVE", [] { Bytes b = RiffWave({{"fmt ", kFmt}, {"data", Pcm(64)}}); b[8] = 'A'; return b; }(), false, 0},
        {"only a RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0},
        {"empty file", Bytes{}, false, 0},
        // Compressed without a fact chunk: whole seconds (1.5 s of mu-law -> 1 s).
        {"mu-law without fact", RiffWave({{"fmt ", FmtBody(7, 1, 8000, 8)}, {"data", Pcm(12000)}}), true, 1000},
        {"mu-law with fact", RiffWave({{"fmt ", FmtBody(7, 1, 8000, 8)}, {"fact", {0xE0, 0x2E, 0, 0}}, {"data", Pcm(12000)}}), true, 1500},
    };
    Media();
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    int i = 0;
    for (const Case& c : cases) {
        const std::u16string path = Media().device.Write("bad" + std::to_string(i++) + ".wav", c.file);
        EXPECT_EQ(engine.Open(path.c_str()), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(engine.GetKind(), SourceKind::WaveFile) << c.name;
            EXPECT_EQ(engine.GetDuration(), c.durationMs) << c.name;
        } else {
            EXPECT_EQ(engine.GetKind(), SourceKind::None) << c.name;
        }
    }
}

// What is heard from the odd-but-playable layouts is exactly their audio data.
TEST(WavOpen, PlaysTheRightBytes) {
    Media();
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    const Bytes audio = Pcm(3200);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"odd LIST with its pad byte", RiffWave({{"fmt ", kFmt}, {"LIST", Pcm(33)}, {"data", audio}})},
        {"empty data, later data", RiffWave({{"fmt ", kFmt}, {"data", {}}, {"data", audio}})},
        {"empty data runs to the end", RiffWave({{"fmt ", kFmt}, {"data", audio, 0}})},
        {"data larger than the file", RiffWave({{"fmt ", kFmt}, {"data", audio, 1000000}})},
        {"broken chunk size", RiffWave({{"fmt ", kFmt}, {"LIST", Pcm(10), 0x7FFFFFF0}, {"data", audio}})},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::u16string path = Media().device.Write("odd" + std::to_string(i++) + ".wav", c.file);
        const PlayedWav got = PlayToFile(engine, log, path);
        EXPECT_TRUE(got.pcm == audio) << c.name << ": " << got.pcm.size() << " bytes";
    }
}

TEST(BadMedia, DamagedFilesEndTheirRun) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    const Bytes ogg = ReadFile(m.device.Host("long.ogg"));
    const Bytes mp3 = ReadFile(m.device.Host("long.mp3"));
    // A truncated Ogg file, ones with a hole (pages cut out; pages overwritten), an MP3 with
    // garbage in the middle: each opens and its run ends by itself. (With pages cut out, Tremor
    // misjudges the length and may end at once; that too must end the run cleanly.)
    Bytes truncated(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() * 2 / 3));
    Bytes cut = ogg;
    cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 3),
              cut.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2));
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i + 4 <= ogg.size(); ++i) {
        if (ogg[i] == 'O' && ogg[i + 1] == 'g' && ogg[i + 2] == 'g' && ogg[i + 3] == 'S') pages.push_back(i);
    }
    ASSERT_GE(pages.size(), 4u);
    Bytes holed = ogg;  // one page in the middle missing
    holed.erase(holed.begin() + static_cast<std::ptrdiff_t>(pages[pages.size() / 2]),
                holed.begin() + static_cast<std::ptrdiff_t>(pages[pages.size() / 2 + 1]));
    Bytes garbled = mp3;
    for (std::size_t i = mp3.size() / 3; i < mp3.size() / 2; ++i)
        garbled[i] = static_cast<std::uint8_t>(i * 131);
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    const Bytes cleanOgg = BareTremorDecode(m.device.Host("long.ogg"));
    // What is heard before the damage is the clean decode's; a hole is a read error, which cuts
    // off what is queued, so there only a part of it is heard.
    const struct {
        const char* name;
        const Bytes& bytes;
        bool heard;
        std::int64_t cleanFrames;  // stereo frames of the clean decode before the damage
        bool cutOff;               // what was queued is dropped: fewer may be heard
    } cases[] = {{"truncated.ogg", truncated, true, OggFramesBefore(ogg, truncated.size()), false},
                 {"cut.ogg", cut, false, 0, true},
                 {"holed.ogg", holed, true, OggFramesBefore(ogg, pages[pages.size() / 2]), true},
                 {"garbled.mp3", garbled, true, Mp3FramesBefore(mp3, mp3.size() / 3), false}};
    for (const auto& [name, bytes, heard, cleanFrames, cutOff] : cases) {
        const std::u16string path = m.device.Write(name, bytes);
        const std::size_t from = log.entries.size();
        // The MP3 reference starts from the decoder's process-wide residuals, as the run does.
        const std::int32_t residuals[2] = {Mp3Residuals()[0], Mp3Residuals()[1]};
        const Bytes clean = bytes.data() == garbled.data() ? BareMp3Decode(mp3, residuals) : cleanOgg;
        const PlayedWav got = PlayToFile(engine, log, path);
        EXPECT_EQ(log.CountState(PlayState::Stopped, from), 1u) << name;
        if (heard) {
            EXPECT_GT(got.pcm.size(), 0u) << name;
            const std::size_t before = static_cast<std::size_t>(cleanFrames) * 4;
            ASSERT_GE(clean.size(), before) << name;
            EXPECT_GT(before, clean.size() / 4) << name;  // a real part of the file
            const std::size_t compared = cutOff ? std::min(before, got.pcm.size()) : before;
            if (!cutOff) {
                ASSERT_GE(got.pcm.size(), before) << name;
            }
            EXPECT_TRUE(std::equal(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(compared),
                                   got.pcm.begin()))
                << name << ": the audio before the damage is not the clean decode's";
        }
        EXPECT_EQ(engine.GetState(), PlayState::Stopped) << name;
    }
    // Only junk: no kind takes it.
    Bytes junk(100000);
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    EXPECT_FALSE(engine.Open(m.device.Write("junk.mp3", junk).c_str()));
    EXPECT_FALSE(engine.Open(m.device.Write("text.ogg", Bytes(5000, 'x')).c_str()));
}

// The file shrinks and grows under the playing engine: the run ends when the data does.
TEST(BadMedia, FileChangesSizeWhilePlaying) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    UseBackend("null");
    for (const char* name : {"long.mp3", "long.ogg", "long.wav"}) {
        const std::string copy = std::string("changing-") + name;
        const Bytes original = ReadFile(m.device.Host(name));
        const std::u16string path = m.device.Write(copy, original);
        auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
        PlayerEngine& engine = *engineOwner;
        MessageLog log;
        engine.SetNotifyWindow(log.Window());
        ASSERT_TRUE(engine.Open(path.c_str())) << name;
        ASSERT_TRUE(engine.Play()) << name;
        Sleep(100);
        std::filesystem::resize_file(m.device.Host(copy), original.size() / 4);
        ASSERT_TRUE(log.WaitForStop(0, 20000)) << name << ": the run did not end after the file shrank";
        std::filesystem::resize_file(m.device.Host(copy), original.size() * 2);
        EXPECT_TRUE(engine.Play()) << name;
        Sleep(50);
        engine.Close();
    }
}

}  // namespace
