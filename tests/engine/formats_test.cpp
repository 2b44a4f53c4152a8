// WAV and Ogg Vorbis files beyond plain mono and stereo: GSM 6.10, PCM with fewer valid bits
// than its container, rates from 1 kHz to 384 kHz, and 3 to 8 channels down-mixed to stereo.
// References come from sox, which decodes and remixes independently of the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineMedia.h"

namespace {

constexpr double kSide = 0.70710678118654752;  // centre and rear speakers at -3 dB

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

TEST(Formats, ValidBitsAndRatesPlayAsTheirContainer) {
    EngineMedia& m = Media();
    struct Case {
        const char* name;
        int channels, rate, validBits, containerBytes;
    };
    const Case cases[] = {
        {"12 bits in 2 bytes", 1, 8000, 12, 2},
        {"20 bits in 3 bytes", 2, 48000, 20, 3},
        {"1 kHz", 1, 1000, 16, 2},
        {"384 kHz", 2, 384000, 16, 2},
        {"24 bits at 96 kHz", 2, 96000, 24, 3},
    };
    MessageLog log;
    auto engine = NewEngine(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Samples in the container's upper bits, the lower ones zero, as such files store them.
        Bytes data;
        const int frames = c.rate / 4;
        const int unused = c.containerBytes * 8 - c.validBits;
        for (int i = 0; i < frames * c.channels; ++i) {
            const std::int32_t v =
                static_cast<std::int32_t>(std::lround(std::sin(i * 0.01) * 0.5 * (1 << (c.validBits - 1))));
            const std::uint32_t stored = static_cast<std::uint32_t>(v) << unused;
            for (int b = 0; b < c.containerBytes; ++b)
                data.push_back(static_cast<std::uint8_t>(stored >> (8 * b)));
        }
        const auto align = static_cast<std::uint16_t>(c.channels * c.containerBytes);
        const std::string name =
            std::string("bits-") + std::to_string(c.rate) + "-" + std::to_string(c.validBits) + ".wav";
        const std::u16string path =
            m.device.Write(name, RiffWave({{"fmt ", FmtBody(1, static_cast<std::uint16_t>(c.channels),
                                                            static_cast<std::uint32_t>(c.rate),
                                                            static_cast<std::uint16_t>(c.validBits), align)},
                                           {"data", data}}));
        const PlayedWav got = PlayToFile(*engine, log, path);
        EXPECT_EQ(got.channels, c.channels);
        EXPECT_EQ(got.rate, c.rate);
        EXPECT_EQ(got.bits, c.containerBytes * 8);
        EXPECT_TRUE(got.pcm == data) << got.pcm.size() << " bytes against " << data.size();
        EXPECT_EQ(engine->GetDuration(), 250);
    }
}

// One output side: the channel that is its own speaker at 1, the others at -3 dB, scaled to a
// sum of 1; as sox's remix argument ("1v0.41,3v0.29").
std::string Side(int main, const std::vector<int>& others) {
    const double sum = 1.0 + kSide * static_cast<double>(others.size());
    char part[64];
    std::snprintf(part, sizeof part, "%dv%.12f", main, 1.0 / sum);
    std::string s = part;
    for (int c : others) {
        std::snprintf(part, sizeof part, ",%dv%.12f", c, kSide / sum);
        s += part;
    }
    return s;
}

void ExpectWithinOneStep(const Bytes& got, const Bytes& want) {
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < got.size(); i += 2) {
        const int a = static_cast<std::int16_t>(got[i] | got[i + 1] << 8);
        const int b = static_cast<std::int16_t>(want[i] | want[i + 1] << 8);
        if (std::abs(a - b) > worst) {
            worst = std::abs(a - b);
            at = i / 2;
        }
    }
    EXPECT_LE(worst, 1) << "at sample " << at;
}

TEST(Formats, ManyChannelsPlayDownMixedToStereo) {
    EngineMedia& m = Media();
    const std::string dir = m.device.Host("").string();
    // Channel numbers are sox's, from 1; the LFE channel takes no part.
    struct Case {
        const char* name;
        int channels;
        std::string kind;  // "wav", "extensible" (with the mask below) or "ogg"
        std::uint32_t mask;
        std::string remix;
    };
    const Case cases[] = {
        {"WAV 5.1, default order", 6, "wav", 0, Side(1, {3, 5}) + " " + Side(2, {3, 6})},
        {"WAV 3 channels", 3, "wav", 0, Side(1, {3}) + " " + Side(2, {3})},
        {"WAV 7.1, default order", 8, "wav", 0, Side(1, {3, 5, 7}) + " " + Side(2, {3, 6, 8})},
        {"WAV extensible, L R C and back centre", 4, "extensible", 0x107,
         Side(1, {3, 4}) + " " + Side(2, {3, 4})},
        {"WAV extensible quad", 4, "extensible", 0x33, Side(1, {3}) + " " + Side(2, {4})},
        {"Ogg 5.1, Vorbis order", 6, "ogg", 0, Side(1, {2, 4}) + " " + Side(3, {2, 5})},
        {"Ogg 3 channels", 3, "ogg", 0, Side(1, {2}) + " " + Side(3, {2})},
    };
    MessageLog log;
    auto engine = NewEngine(log);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "mix" + std::to_string(n++);
        const Bytes pcm = TestSignal(c.channels, 22050, 1.0, 11 + static_cast<std::uint32_t>(n));
        Bytes wav;
        if (c.kind == "extensible") {
            Bytes fmt = FmtBody(0xFFFE, static_cast<std::uint16_t>(c.channels), 22050, 16);
            const std::uint8_t subPcm[16] = {1,    0, 0, 0,    0, 0,    0x10, 0,
                                             0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
            fmt.insert(fmt.end(), {22, 0, 16, 0});
            for (int b = 0; b < 4; ++b) fmt.push_back(static_cast<std::uint8_t>(c.mask >> (8 * b)));
            fmt.insert(fmt.end(), subPcm, subPcm + 16);
            wav = RiffWave({{"fmt ", fmt}, {"data", pcm}});
        } else {
            wav = PcmWav(c.channels, 22050, 16, pcm);
        }
        WriteFile(m.device.Host(base + ".wav"), wav);
        std::string played = base + ".wav";
        Bytes multichannel = pcm;
        if (c.kind == "ogg") {
            ASSERT_TRUE(RunTool("cd '" + dir + "' && oggenc -Q -q 3 " + base + ".wav -o " + base + ".ogg"));
            played = base + ".ogg";
            multichannel = BareTremorDecode(m.device.Host(played));  // in Vorbis channel order
        }
        WriteFile(m.device.Host(base + ".raw"), multichannel);
        ASSERT_TRUE(RunTool("cd '" + dir + "' && sox -D -t raw -r 22050 -e signed -b 16 -c " +
                            std::to_string(c.channels) + " " + base + ".raw -t raw -e signed -b 16 " + base +
                            ".mix remix " + c.remix));
        const Bytes want = ReadFile(m.device.Host(base + ".mix"));
        ASSERT_FALSE(want.empty());

        const PlayedWav got = PlayToFile(*engine, log, TempDevice::Device(played));
        EXPECT_EQ(got.channels, 2);
        EXPECT_EQ(got.bits, 16);
        ExpectWithinOneStep(got.pcm, want);
        FormatInfo info{};
        engine->GetFormatInfo(info);
        EXPECT_EQ(info.channels, 2u);
        EXPECT_EQ(info.durationMs, 1000u);
        // Seeking lands on the same time as in stereo: exactly for WAV, on a page start at or
        // before it for Ogg Vorbis.
        ASSERT_TRUE(engine->Seek(500));
        if (c.kind == "ogg") {
            EXPECT_LE(engine->GetPosition(), 500);
        } else {
            EXPECT_EQ(engine->GetPosition(), 500);
        }
    }
}

}  // namespace
