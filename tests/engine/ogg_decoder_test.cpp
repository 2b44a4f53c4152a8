// The Ogg Vorbis decoder's contract with the engine, and the comment mapping.
#include <gtest/gtest.h>

#include "EngineMedia.h"
#include "decoders/OggComments.h"
#include "decoders/OggDecoder.h"

namespace {

TEST(OggDecoder, ReadsSeeksAndEnds) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(TempDevice::Device("short.ogg"));
    ASSERT_TRUE(ogg);
    OggStreamInfo info{};
    ASSERT_TRUE(ogg->GetInfo(info));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.rate, 44100);
    const std::int64_t total = ogg->TotalSamples();
    EXPECT_EQ(total, 11025);

    std::vector<std::uint8_t> buffer(8192, 0xEE);
    int written = -1;
    EXPECT_EQ(ogg->ReadPcm(buffer.data(), 4095, &written), OggBufferTooSmall);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ogg->TellSample(), 0);
    ASSERT_EQ(ogg->ReadPcm(buffer.data(), 4096, &written), OggOk);
    EXPECT_GT(written, 0);
    EXPECT_LE(written, 4096);

    EXPECT_FALSE(ogg->SeekSample(-1));
    EXPECT_FALSE(ogg->SeekSample(total + 1));
    EXPECT_TRUE(ogg->SeekSample(0));
    EXPECT_EQ(ogg->TellSample(), 0);

    std::size_t bytes = 0;
    OggResult r;
    while ((r = ogg->ReadPcm(buffer.data(), 8192, &written)) == OggOk)
        bytes += static_cast<std::size_t>(written);
    EXPECT_EQ(r, OggEndOfStream);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(bytes, static_cast<std::size_t>(total) * 4);
    EXPECT_EQ(ogg->ReadPcm(buffer.data(), 8192, &written), OggEndOfStream);  // stays there
}

// Seeks land where Tremor's own page seek lands on sound files, in every link of a chained
// stream, and play on from there to the end sample for sample.
TEST(OggDecoder, SeeksLandWhereTremorsPageSeekDoesInEveryLink) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    Bytes chained = ReadFile(m.device.Host("short.ogg"));
    const Bytes second = ReadFile(m.device.Host("long.ogg"));
    chained.insert(chained.end(), second.begin(), second.end());
    const std::u16string path = m.device.Write("chained.ogg", chained);
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(path);
    ASSERT_TRUE(ogg);
    const std::int64_t total = ogg->TotalSamples();
    ASSERT_EQ(total, 11025 + 3 * 44100);
    std::vector<std::uint8_t> buffer(8192);
    for (const std::int64_t position : {std::int64_t{0}, std::int64_t{5000}, std::int64_t{11025},
                                        std::int64_t{11025 + 30000}, std::int64_t{total - 100}}) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(ogg->SeekSample(position));
        EXPECT_LE(ogg->TellSample(), position);
        Bytes got;
        int written = 0;
        while (ogg->ReadPcm(buffer.data(), 8192, &written) == OggOk)
            got.insert(got.end(), buffer.begin(), buffer.begin() + written);
        EXPECT_TRUE(got == BareTremorDecode(m.device.Host("chained.ogg"), position))
            << got.size() << " bytes";
    }
}

// The end of every run rewinds: that walks no pages. Only a seek into the stream builds the
// index, once.
TEST(OggDecoder, RewindingReadsNoPageIndex) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(TempDevice::Device("long.ogg"));
    ASSERT_TRUE(ogg);
    std::vector<std::uint8_t> buffer(8192);
    int written = 0;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(ogg->ReadPcm(buffer.data(), 8192, &written), OggOk);
    ASSERT_TRUE(ogg->SeekSample(0));
    EXPECT_EQ(ogg->IndexedPages(), 0u);
    Bytes got;
    while (ogg->ReadPcm(buffer.data(), 8192, &written) == OggOk)
        got.insert(got.end(), buffer.begin(), buffer.begin() + written);
    EXPECT_TRUE(got == BareTremorDecode(m.device.Host("long.ogg"))) << got.size() << " bytes";
    std::int64_t landing = -1;
    ASSERT_TRUE(ogg->FindLanding(44100, landing));
    EXPECT_GT(ogg->IndexedPages(), 0u);
    ASSERT_TRUE(ogg->SeekSample(44100));
    EXPECT_EQ(ogg->TellSample(), landing);
}

TEST(OggDecoder, RefusesWhatIsNotOggVorbis) {
    EngineMedia& m = Media();
    EXPECT_FALSE(OggDecoder::Open(u""));
    EXPECT_FALSE(OggDecoder::Open(u"\\missing.ogg"));
    EXPECT_FALSE(OggDecoder::Open(m.device.Write("plain.ogg", Bytes(6000, 'a'))));
    EXPECT_FALSE(OggDecoder::Open(TempDevice::Device("short.wav")));
}

TEST(OggComments, Mapping) {
    const std::string longValue(300, 'x');
    const std::string title2 = "TITLE=Second";
    const std::vector<std::string> list = {
        "title=First",          // encoders write lower case: matched all the same
        "ARTIST=A=B",           // the value is everything after the first '='
        "Album=",               // empty value
        "TITLEX=not a title",   // no '=' right after the name: no match
        "GENRE=" + longValue,   // cut to 255 units
        "COMMENT=caf\xC3\xA9",  // UTF-8
        "DATE=19\x80"
        "99",  // a lone continuation byte ends the value
        "TRACKNUMBER=7",
        "UNKNOWN=ignored",
        title2,  // the last one of a name wins
    };
    std::vector<const char*> pointers;
    for (const std::string& s : list) pointers.push_back(s.c_str());
    pointers.push_back(nullptr);
    OggComments c;
    MapVorbisComments(pointers.data(), static_cast<int>(pointers.size()), c);
    EXPECT_EQ(std::u16string(c.title), u"Second");
    EXPECT_EQ(std::u16string(c.artist), u"A=B");
    EXPECT_EQ(std::u16string(c.album), u"");
    EXPECT_EQ(std::u16string(c.genre), std::u16string(255, u'x'));
    EXPECT_EQ(std::u16string(c.comment), u"caf\u00E9");
    EXPECT_EQ(std::u16string(c.date), u"19");
    EXPECT_EQ(std::u16string(c.trackNumber), u"7");
}

}  // namespace
