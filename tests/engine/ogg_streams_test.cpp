// Ogg Vorbis streams the engine meets in the wild beyond a plain song: one longer than 2^31
// samples (a recording of a night), and links of another format chained behind the first.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "EngineMedia.h"
#include "decoders/OggDecoder.h"

namespace {

std::uint32_t OggCrc(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// Gives the file's last page the granule position `granule`, with its checksum made anew.
Bytes WithLastGranule(Bytes file, std::uint64_t granule) {
    std::size_t last = std::string::npos;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        if (std::memcmp(&file[at], "OggS", 4) != 0) return {};
        const std::size_t segments = file[at + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) size += file[at + 27 + i];
        last = at;
        at += size;
        if (at == file.size()) break;
    }
    if (last == std::string::npos) return {};
    const std::size_t segments = file[last + 26];
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += file[last + 27 + i];
    for (int i = 0; i < 8; ++i) file[last + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
    std::memset(&file[last + 22], 0, 4);
    const std::uint32_t crc = OggCrc(&file[last], size);
    for (int i = 0; i < 4; ++i) file[last + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return file;
}

// A file whose last granule says 14 hours at 44.1 kHz: 2,222,640,000 samples, past 2^31. Its
// duration is that, and a seek near the end is taken (it lands on the page before the last, the
// highest granule below the target) and plays on to the end.
TEST(OggStreams, LongerThanTwoToTheThirtyFirstSamples) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    constexpr std::uint64_t kSamples = 14ull * 3600 * 44100;
    const Bytes file = WithLastGranule(ReadFile(m.device.Host("long.ogg")), kSamples);
    ASSERT_FALSE(file.empty());
    const std::u16string path = m.device.Write("night.ogg", file);

    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(path);
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->TotalSamples(), static_cast<std::int64_t>(kSamples));

    MessageLog log;
    auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    engine->SetNotifyWindow(log.Window());
    ASSERT_TRUE(engine->Open(path.c_str()));
    EXPECT_EQ(engine->GetDuration(), 14 * 3600 * 1000);
    FormatInfo info{};
    engine->GetFormatInfo(info);
    EXPECT_EQ(info.durationMs, 14u * 3600 * 1000);
    EXPECT_FALSE(engine->Seek(engine->GetDuration()));
    ASSERT_TRUE(engine->Seek(engine->GetDuration() - 1000));
    // The page before the last ends within the 3 s of real audio.
    EXPECT_GT(engine->GetPosition(), 2000);
    EXPECT_LT(engine->GetPosition(), 3100);
    const auto out = m.device.Host("night-played.wav");
    UseBackend("file:" + out.string());
    const std::size_t from = log.entries.size();
    ASSERT_TRUE(engine->Play());
    ASSERT_TRUE(log.WaitForStop(from));
    const PlayedWav got = ReadPlayedWav(out);
    EXPECT_EQ(got.rate, 44100);
    EXPECT_GT(got.pcm.size(), 0u);
}

// A stereo 44.1 kHz link followed by a mono 22.05 kHz one: the mono link would play at four
// times its speed through a stereo 44.1 kHz device. The track ends where the link begins, and
// its duration is that of the first link.
TEST(OggStreams, ALinkOfAnotherFormatEndsTheTrack) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    Bytes chained = ReadFile(m.device.Host("long.ogg"));
    const Bytes mono = ReadFile(m.device.Host("mono22.ogg"));
    chained.insert(chained.end(), mono.begin(), mono.end());
    const std::u16string path = m.device.Write("two-formats.ogg", chained);

    MessageLog log;
    auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    engine->SetNotifyWindow(log.Window());
    ASSERT_TRUE(engine->Open(path.c_str()));
    EXPECT_EQ(engine->GetDuration(), 3000);
    EXPECT_FALSE(engine->Seek(3000));
    const PlayedWav got = PlayToFile(*engine, log, path);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.rate, 44100);
    EXPECT_TRUE(got.pcm == BareTremorDecode(m.device.Host("long.ogg"))) << got.pcm.size() << " bytes";
}

}  // namespace
