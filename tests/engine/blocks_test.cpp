// How the engine fills the output blocks: whole sample frames per block whatever the PCM width
// (so the level meter reads each block right and nothing is lost at the end), converted
// formats filling whole blocks (so the ring keeps its duration), and text cut to the track
// record without splitting a character.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "EngineMedia.h"

namespace {

std::size_t CountLevels(const MessageLog& log, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = from; i < log.entries.size(); ++i) n += log.entries[i].message == ENGINE_MSG_LEVELS;
    return n;
}

// One frame: the left channel at half scale with low bytes that read as nearly full scale when
// a frame is read from the wrong offset; the right channel silent.
Bytes HalfLeftFrame(int channels, int bits) {
    Bytes left, right;
    switch (bits) {
        case 8:
            left = {192};
            right = {128};
            break;
        case 16:
            left = {0x00, 0x40};
            right = {0x00, 0x00};
            break;
        case 24:
            left = {0x7F, 0x7F, 0x40};
            right = {0x00, 0x00, 0x00};
            break;
        default:
            left = {0x7F, 0x7F, 0x00, 0x40};
            right = {0x00, 0x00, 0x00, 0x00};
            break;
    }
    if (channels == 2) left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST(PcmBlocks, EveryWidthPlaysToTheLastFrameWithTheRightLevels) {
    Media();
    // A levels message still waiting takes the newest levels, the end's 0, 0 included, so a
    // loaded machine may show a whole short run as that one message: measured over every case,
    // and the cases played again (a few times at most) while none was seen.
    int measured = 0;
    for (int round = 0; round < 5 && measured == 0; ++round)
        for (int bits : {8, 16, 24, 32}) {
            for (int channels : {1, 2}) {
                const std::string what =
                    std::to_string(bits) + "-bit, " + std::to_string(channels) + " channel(s)";
                SCOPED_TRACE(what);
                const Bytes frame = HalfLeftFrame(channels, bits);
                Bytes data;
                for (int i = 0; i < 8000 * 3 + 7; ++i) data.insert(data.end(), frame.begin(), frame.end());
                const std::u16string path = Media().device.Write(
                    "half-" + std::to_string(bits) + "-" + std::to_string(channels) + ".wav",
                    PcmWav(channels, 8000, bits, data));
                auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
                PlayerEngine& engine = *engineOwner;
                MessageLog log;
                engine.SetNotifyWindow(log.Window());
                const PlayedWav got = PlayToFile(engine, log, path);
                EXPECT_EQ(got.bits, bits);
                EXPECT_TRUE(got.pcm == data) << got.pcm.size() << " bytes played of " << data.size();
                const LPARAM right = channels == 2 ? 0 : 50;
                for (const MessageLog::Entry& e : log.entries) {
                    if (e.message != ENGINE_MSG_LEVELS || (e.wParam == 0 && e.lParam == 0)) continue;
                    ++measured;
                    EXPECT_EQ(e.wParam, 50u);
                    EXPECT_EQ(e.lParam, right);
                }
            }
        }
    EXPECT_GT(measured, 0) << "no block was measured";
}

// The immediate backends play minutes in a fraction of a second: the meter still changes with
// every batch of blocks, but no window can show it faster than a display refreshes, so a level
// message is posted at most every 20 ms (silence never waits). Otherwise each batch would wake
// the window's thread.
TEST(LevelMessages, AreNoMoreFrequentThanADisplayCanShow) {
    Media();
    // 10 minutes of 8 kHz 8-bit mono whose loudness steps every 1,000 frames, so nearly every
    // batch of blocks ends on new levels.
    Bytes data;
    for (int i = 0; i < 8000 * 600; ++i)
        data.push_back(static_cast<std::uint8_t>(128 + ((i / 1000) % 100) + 1));
    const std::u16string path = Media().device.Write("steps.wav", PcmWav(1, 8000, 8, data));
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    const auto start = std::chrono::steady_clock::now();
    const PlayedWav got = PlayToFile(engine, log, path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(got.pcm.size(), data.size());
    int sounding = 0;
    for (const MessageLog::Entry& e : log.entries)
        sounding += e.message == ENGINE_MSG_LEVELS && (e.wParam != 0 || e.lParam != 0);
    EXPECT_GE(sounding, 1);
    EXPECT_LE(sounding, 1 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 20)
        << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
}

// 64-bit float stereo is four times the size of its 16-bit output: a block made of one small
// read would hold a fraction of what it can, and the ring as many milliseconds less.
TEST(ConvertedBlocks, FillTheWholeBlock) {
    Media();
    Bytes doubles;
    const int frames = 44100;
    for (int i = 0; i < frames * 2; ++i) {
        const double v = (i % 200) / 400.0;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        doubles.insert(doubles.end(), p, p + sizeof v);
    }
    const std::u16string path = Media().device.Write(
        "f64-blocks.wav",
        RiffWave({{"fmt ", FmtBody(3, 2, 44100, 64)}, {"fact", {0x44, 0xAC, 0, 0}}, {"data", doubles}}));
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    engine.SetNotifyWindow(log.Window());
    const PlayedWav got = PlayToFile(engine, log, path);
    ASSERT_EQ(got.pcm.size(), std::size_t(frames) * 4);
    for (int i = 0; i < frames * 2; i += 37) {
        const int want = static_cast<int>((i % 200) / 400.0 * 32768.0 + 0.5);
        ASSERT_EQ(static_cast<std::int16_t>(got.pcm[2 * i] | got.pcm[2 * i + 1] << 8), want)
            << "sample " << i;
    }
    // One level message per block sent, and one at the end of the run.
    const std::size_t blockBytes = 16384;
    const std::size_t fullBlocks = (got.pcm.size() + blockBytes - 1) / blockBytes;
    EXPECT_LE(CountLevels(log, 0), fullBlocks + 1);
}

// A Vorbis title whose 255th UTF-16 unit opens a surrogate pair loses the pair, not half of it.
TEST(OggTitle, IsCutBeforeASurrogatePair) {
    ASSERT_TRUE(Media().encoded);
    const std::string wav = Media().device.Host("short.wav").string();
    const std::string ogg = Media().device.Host("pair-title.ogg").string();
    const std::string title = std::string(254, 'a') + "\xF0\x9F\x98\x80";   // 254 units, then a pair
    const std::string artist = std::string(253, 'b') + "\xF0\x9F\x98\x80";  // exactly 255 units
    ASSERT_TRUE(
        RunTool("oggenc -Q -q 0 -t '" + title + "' -a '" + artist + "' '" + wav + "' -o '" + ogg + "'"));
    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    ASSERT_TRUE(engine.Open(TempDevice::Device("pair-title.ogg").c_str()));
    TrackInfo info{};
    ASSERT_TRUE(engine.GetTrackInfo(info));
    EXPECT_EQ(std::u16string(info.title), std::u16string(254, u'a'));
    EXPECT_EQ(std::u16string(info.artist), std::u16string(253, u'b') + u"\U0001F600");
}

}  // namespace
