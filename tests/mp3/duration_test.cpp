/*
 * Tests ScanMp3Duration and ReadVbrFrameCount. ScanMp3Duration finds a file's audio region and
 * format and estimates its total samples. ReadVbrFrameCount reads the frame count from Xing, Info
 * or VBRI headers. Each scan writes the bytes to a temporary device, opens them as a FileSource
 * and, on success, checks that the read position is back at zero. Frame counts from the bare
 * decoder are the measure for the estimates. Tags, padding, false sync words and forged VBR counts
 * check that only real audio sets the region and the length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "BareMadDecoder.h"
#include "Mp3TestFiles.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3VbrHeader.h"

namespace {

// Discards PCM, because only the decoder's frame count is needed.
class NullSink : public PcmSink {
public:
    void Write(const std::uint8_t*, std::size_t) override {}
};

// Every scan overwrites the same file name. A file that fails to open counts as a failed scan.
bool Scan(const TempDevice& device, const Bytes& bytes, Mp3StreamInfo& info) {
    FileSource file;
    if (!file.Open(device.Write("scan.mp3", bytes).c_str())) return false;
    const bool ok = ScanMp3Duration(file, info);
    if (ok) {
        // A seek of zero from the current position reports the position without moving it.
        EXPECT_EQ(file.Seek(0, FILE_CURRENT), 0) << "a successful scan rewinds";
    }
    return ok;
}

std::size_t DecodedFrames(const Bytes& bytes) {
    Bytes stream = bytes;
    // Adds eight zero bytes after the stream, matching the bit-exact reference, before the bare
    // decoder counts frames.
    stream.resize(stream.size() + 8, 0);
    std::int32_t residual[2] = {0, 0};
    NullSink sink;
    return BareMadDecode(stream, residual, sink).frames;
}

TEST(ScanMp3Duration, MeasuresEveryFixtureWithinAFrame) {
    TempDevice device;
    for (const std::string& name : AllFixtureNames()) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFixture(name);
        Mp3StreamInfo info{};
        ASSERT_TRUE(Scan(device, bytes, info));
        // The prefix test picks 1 for "mpeg1_" and 3 for "mpeg25_". The rest are MPEG-2, which is
        // checked after "mpeg25_" because both begin with "mpeg2".
        const int version = name.rfind("mpeg1_", 0) == 0 ? 1 : name.rfind("mpeg25_", 0) == 0 ? 3 : 2;
        EXPECT_EQ(info.format.version, version);
        // The digit after "_l" is the layer.
        EXPECT_EQ(info.format.layer, name[name.find("_l") + 2] - '0');
        EXPECT_EQ(info.format.channels, name.find("mono") != std::string::npos ? 1 : 2);
        EXPECT_EQ(info.audioStart, 0);
        EXPECT_EQ(info.audioSize, static_cast<std::int64_t>(bytes.size()));
        const long frames = static_cast<long>(DecodedFrames(bytes));
        // Total samples divided by samples per frame gives the estimated frame count, which may
        // differ from the decoded count by one.
        const long estimated = static_cast<long>(info.totalSamples / info.format.samplesPerFrame);
        EXPECT_LE(std::labs(frames - estimated), 1) << "decoded " << frames << " frames";
    }
}

TEST(ScanMp3Duration, LeavesTagsOutOfTheAudioSize) {
    TempDevice device;
    // mpeg1_l2_stereo has no VBR header: its length comes from the mean frame length.
    // mpeg1_l3_stereo starts with LAME's Info frame: its length comes from the frame count.
    for (const char* name : {"mpeg1_l2_stereo.mp3", "mpeg1_l3_stereo.mp3"}) {
        SCOPED_TRACE(name);
        const Bytes audio = ReadFixture(name);
        Mp3StreamInfo bare{}, tagged{};
        ASSERT_TRUE(Scan(device, audio, bare));
        const Bytes id3v2 = Id3v2Tag(20000, true);
        const Bytes id3v1 = Id3v1Tag("Title", "Artist", "Album", "2001", "", 3);
        ASSERT_TRUE(Scan(device, Concat({id3v2, audio, id3v1}), tagged));
        // 20020 is the 10-byte header plus the 20000-byte body plus the 10-byte footer.
        EXPECT_EQ(tagged.audioStart, 20020);
        EXPECT_EQ(tagged.audioSize, static_cast<std::int64_t>(audio.size()));
        EXPECT_EQ(tagged.totalSamples, bare.totalSamples);
        EXPECT_EQ(tagged.format.frameLength, bare.format.frameLength);
        EXPECT_EQ(tagged.format.sampleRate, bare.format.sampleRate);
    }
}

TEST(ScanMp3Duration, ATagLargerThanTheFileIsNotTrusted) {
    TempDevice device;
    const Bytes audio = ReadFixture("mpeg1_l2_stereo.mp3");
    Bytes lying = Id3v2Tag(0);
    // Byte 6 is the top 7-bit group of the size, so 0x7F there claims 0x7F << 21 bytes. audioStart
    // 0 shows the scan set the tag aside.
    lying[6] = 0x7F;  // claims about 256 MB
    Mp3StreamInfo info{};
    ASSERT_TRUE(Scan(device, Concat({lying, audio}), info));
    EXPECT_EQ(info.audioStart, 0);
}

TEST(ScanMp3Duration, TakesTheLengthFromAPlausibleVbrFrameCount) {
    TempDevice device;
    Bytes vbr = ReadFixture("mpeg1_l3_mono.mp3");  // LAME -V 6: the Xing header holds 15 frames
    Mp3StreamInfo info{};
    ASSERT_TRUE(Scan(device, vbr, info));
    // Fifteen MPEG-1 Layer III frames of 1152 samples each, with the mean frame length taken as
    // the file size divided by 15.
    EXPECT_EQ(info.totalSamples, 15u * 1152u);
    EXPECT_EQ(info.format.frameLength, static_cast<std::int32_t>(vbr.size() / 15));

    // A count that gives no possible frame length for the format is ignored.
    const std::size_t xing = 4 + 17;  // MPEG-1 mono side information
    ASSERT_EQ(std::memcmp(vbr.data() + xing, "Xing", 4), 0);
    // The count is the big-endian word after the four tag bytes and the four flag bytes. Setting
    // it to 1 would spread the whole file over one frame, which no frame length allows.
    vbr[xing + 8] = vbr[xing + 9] = vbr[xing + 10] = 0;
    vbr[xing + 11] = 1;
    ASSERT_TRUE(Scan(device, vbr, info));
    EXPECT_NE(info.totalSamples, 1152u);
    // With the count ignored, the estimate must fall within three frames of 16.
    EXPECT_NEAR(static_cast<double>(info.totalSamples) / 1152, 16, 3);
}

TEST(ReadVbrFrameCount, FindsXingInfoAndVbriWhereEncodersWriteThem) {
    // Builds a 200-byte frame with the tag at the given offset. For Xing or Info the flags follow
    // and the count comes at at + 8. VBRI gets no flags and its count at at + 14.
    auto frameWith = [](const Bytes& header, std::size_t at, const char* tag, std::uint32_t flags,
                        std::uint32_t frames) {
        Bytes f = header;
        f.resize(200, 0);
        std::memcpy(f.data() + at, tag, 4);
        const std::size_t count = std::strcmp(tag, "VBRI") == 0 ? at + 14 : at + 8;
        if (std::strcmp(tag, "VBRI") != 0) {
            for (int i = 0; i < 4; ++i) f[at + 4 + i] = static_cast<std::uint8_t>(flags >> (24 - 8 * i));
        }
        for (int i = 0; i < 4; ++i) f[count + i] = static_cast<std::uint8_t>(frames >> (24 - 8 * i));
        return f;
    };
    // MPEG-1 Layer III, bitrate index 9, rate index 0, stereo.
    Bytes withCrc = FrameHeaderBytes(1, 3, 9, 0, false);
    // Byte 1 bit 0 is bit 16 of the header word. The case below still expects the tag at offset
    // 36.
    withCrc[1] &= 0xFE;  // protection bit clear: a CRC follows the header
    struct VbrCase {
        const char* name;
        Bytes frame;
        std::uint32_t expected;
    };
    // The expected offsets are 36 for MPEG-1 stereo, 21 for MPEG-1 mono and MPEG-2 stereo, and 13
    // for MPEG-2.5 mono, all counted from the header. Flags without bit 0 (0x2) give no count,
    // Layer II is never read, and VBRI sits at 36 even for mono.
    const VbrCase cases[] = {
        {"Xing, MPEG-1 stereo", frameWith(FrameHeaderBytes(1, 3, 9, 0, false), 36, "Xing", 0xF, 1234), 1234},
        {"Info, MPEG-1 mono", frameWith(FrameHeaderBytes(1, 3, 9, 0, true), 21, "Info", 0x1, 99), 99},
        {"Xing, MPEG-2 stereo", frameWith(FrameHeaderBytes(2, 3, 9, 0, false), 21, "Xing", 0x3, 500), 500},
        {"Xing, MPEG-2.5 mono", frameWith(FrameHeaderBytes(3, 3, 9, 0, true), 13, "Xing", 0x1, 77), 77},
        {"Xing in a frame with a CRC", frameWith(withCrc, 36, "Xing", 0x1, 42), 42},
        {"Xing without a frame count", frameWith(FrameHeaderBytes(1, 3, 9, 0, false), 36, "Xing", 0x2, 1234),
         0},
        {"Xing at the wrong offset", frameWith(FrameHeaderBytes(1, 3, 9, 0, false), 38, "Xing", 0x1, 1234),
         0},
        {"VBRI", frameWith(FrameHeaderBytes(1, 3, 9, 0, true), 36, "VBRI", 0, 321), 321},
        {"Xing in Layer II", frameWith(FrameHeaderBytes(1, 2, 9, 0, false), 36, "Xing", 0x1, 5), 0},
        {"plain frame", Concat({FrameHeaderBytes(1, 3, 9, 0, false), Bytes(196, 0)}), 0},
    };
    for (const VbrCase& c : cases) {
        MpegFrameHeader h;
        ASSERT_TRUE(ParseFrameHeader(ReadHeaderWord(c.frame.data()), h)) << c.name;
        EXPECT_EQ(ReadVbrFrameCount(c.frame.data(), c.frame.size(), h), c.expected) << c.name;
    }
    // Cut short before the count: nothing is read past the bytes given.
    const Bytes cut = frameWith(FrameHeaderBytes(1, 3, 9, 0, false), 36, "Xing", 0x1, 7);
    MpegFrameHeader h;
    ASSERT_TRUE(ParseFrameHeader(ReadHeaderWord(cut.data()), h));
    // The tag starts at 36 and its count fills bytes 44 to 47, so 47 bytes stop one byte short of
    // the count and must give 0.
    EXPECT_EQ(ReadVbrFrameCount(cut.data(), 47, h), 0u);
}

TEST(ScanMp3Duration, AHeaderLongerThanAFullReadIsAFalseSync) {
    // An MPEG-2.5 Layer II header at 160 kbps, 8000 Hz claims a 2880-byte frame: a full 2048-byte
    // read cannot hold it, so the scan moves past it to the real stream behind.
    TempDevice device;
    const Bytes audio = ReadFixture("mpeg1_l3_stereo.mp3");
    // Zeros, then the false header, then 16 zeros, then the real stream. The false header's
    // claimed length reaches into the real audio.
    const Bytes bytes = Concat({Bytes(1000, 0), FrameHeaderBytes(3, 2, 14, 2, false), Bytes(16, 0), audio});
    Mp3StreamInfo info{};
    ASSERT_TRUE(Scan(device, bytes, info));
    EXPECT_EQ(info.format.version, 1);
    EXPECT_EQ(info.format.layer, 3);
    EXPECT_EQ(info.format.sampleRate, 44100);
}

// A song padded with zeros or junk up to a size many times its own (a recorder's preallocated
// file, a badly cut download): the audio region ends where the audio does, and the length is
// the song's. Padding with no song before it is still refused.
TEST(ScanMp3Duration, PaddingAfterTheAudioEndsTheRegion) {
    TempDevice device;
    std::uint32_t seed = 5;
    const auto junk = [&seed](std::size_t n) {
        Bytes b(n);
        // A fixed linear congruential step keeps its top byte, so the junk is the same on every
        // run.
        for (auto& v : b) v = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        return b;
    };
    for (const char* name : {"mpeg1_l3_stereo.mp3", "mpeg1_l2_stereo.mp3", "mpeg1_l1_mono.mp3"}) {
        const Bytes audio = ReadFixture(name);
        Mp3StreamInfo bare{};
        ASSERT_TRUE(Scan(device, audio, bare)) << name;
        const struct {
            const char* what;
            Bytes padding;
        } cases[] = {
            {"zeros, 3 x the audio", Bytes(audio.size() * 3, 0)},
            {"zeros, 1 MB", Bytes(1 << 20, 0)},
            {"junk, 8 x the audio", junk(audio.size() * 8)},
            {"zeros then an ID3v1 tag", Concat({Bytes(600000, 0), Id3v1Tag("T", "A", "B", "2001", "", 1)})},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.what);
            Mp3StreamInfo info{};
            // In every case the region stops where the song ends, and the length and rate match
            // the bare song.
            ASSERT_TRUE(Scan(device, Concat({audio, c.padding}), info));
            EXPECT_EQ(info.audioSize, static_cast<std::int64_t>(audio.size()));
            EXPECT_EQ(info.totalSamples, bare.totalSamples);
            EXPECT_EQ(info.format.sampleRate, bare.format.sampleRate);
        }
    }
    Mp3StreamInfo info{};
    // A tag followed only by zeros has no frame to find, so the scan refuses it.
    EXPECT_FALSE(Scan(device, Concat({Id3v2Tag(100, true), Bytes(400000, 0)}), info));
    // A refused scan leaves the length and the rate at zero.
    EXPECT_EQ(info.totalSamples, 0u);
    EXPECT_EQ(info.format.sampleRate, 0);
}

TEST(ScanMp3Duration, ATruncatedLastFrameEndsTheProbeNotTheScan) {
    TempDevice device;
    const Bytes audio = ReadFixture("mpeg1_l2_stereo.mp3");
    Mp3StreamInfo info{};
    // Dropping the last 100 bytes cuts the final frame short, yet the scan still succeeds with the
    // right layer.
    ASSERT_TRUE(Scan(device, Bytes(audio.begin(), audio.end() - 100), info));
    EXPECT_EQ(info.format.layer, 2);
}

}  // namespace
