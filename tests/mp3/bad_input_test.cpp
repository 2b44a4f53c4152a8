/*
 * Runs broken or spliced files through the probe, the duration scan, the ID3v1 reader and the
 * frame feeder. It checks that each one answers plainly and that every PCM byte the sink gets is
 * counted in the feeder's stats. Files are written to a temporary device and opened through
 * FileSource. The feeder is given a format parsed from a good fixture, because a damaged file may
 * yield none.
 */
#include <gtest/gtest.h>

#include <random>

#include "Mp3FrameFeeder.h"
#include "Mp3TestFiles.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Id3v1.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"

namespace {

// Keeps only the byte total, so it can be compared with stats.pcmBytes.
class CountingSink : public PcmSink {
public:
    void Write(const std::uint8_t*, std::size_t bytes) override { total += bytes; }
    std::size_t total = 0;
};

// A fixed seed makes the same noise come back for each case on every run.
Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Every kind of broken file: the probe, the scan, the tag reader and the decoder answer and
// return, and never read outside their buffers (the sanitizer build checks that).
TEST(BadInput, ProbeScanTagsAndDecoderStayCalm) {
    const Bytes fixture = ReadFixture("mpeg1_l3_stereo.mp3");
    struct BadCase {
        const char* name;
        Bytes file;
        bool mp3;      // IsMp3File
        bool scanned;  // ScanMp3Duration
    };
    // The two ID3 cases pass the probe, which accepts the tag header, but fail the scan, because
    // no frame follows the tag.
    const BadCase cases[] = {
        {"empty", {}, false, false},
        {"truncated inside the first frame", Bytes(fixture.begin(), fixture.begin() + 100), false, false},
        {"random", RandomBytes(65536, 7), false, false},
        {"all 0xFF", Bytes(8192, 0xFF), false, false},
        {"header only", {0xFF, 0xFB, 0x90, 0x00}, false, false},
        {"ID3 only", Id3v2Tag(2000), true, false},
        {"ID3 header cut short", {'I', 'D', '3', 4, 0}, true, false},
    };
    // Decoding runs with the fixture's format, as the engine would after a scan of another file.
    MpegFrameHeader format;
    // The format comes from the fixture's first four bytes.
    ASSERT_TRUE(ParseFrameHeader(ReadHeaderWord(fixture.data()), format));

    TempDevice device;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = device.Write("bad.mp3", c.file);
        EXPECT_EQ(IsMp3File(path.c_str()), c.mp3);
        FileSource file;
        ASSERT_TRUE(file.Open(path.c_str()));
        Mp3StreamInfo info{};
        EXPECT_EQ(ScanMp3Duration(file, info), c.scanned);
        TrackInfo tags;
        EXPECT_FALSE(ReadId3v1(path.c_str(), tags));

        // The scan may have moved the read position, so the file is rewound before the feeder
        // starts.
        file.Seek(0, FILE_BEGIN);
        CountingSink sink;
        Mp3FeedStats stats;
        ASSERT_TRUE(FeedMp3File(file, format, sink, &stats));
        EXPECT_EQ(sink.total, stats.pcmBytes);
        // Output must come in whole stereo sample pairs of 2 channels x 2 bytes, because the
        // format is the stereo fixture's.
        EXPECT_EQ(stats.pcmBytes % 4, 0u);
    }
}

TEST(BadInput, DecoderSurvivesRandomBytesBetweenRealFrames) {
    const Bytes fixture = ReadFixture("mpeg1_l2_stereo.mp3");
    Bytes mixed;
    // Each 700-byte slice of the fixture is followed by 50 noise bytes seeded by its offset.
    // Frames cut by a splice are damaged, and the rest stay whole.
    for (std::size_t at = 0; at < fixture.size(); at += 700) {
        mixed.insert(mixed.end(), fixture.begin() + static_cast<std::ptrdiff_t>(at),
                     fixture.begin() + static_cast<std::ptrdiff_t>(std::min(at + 700, fixture.size())));
        const Bytes noise = RandomBytes(50, static_cast<std::uint32_t>(at));
        mixed.insert(mixed.end(), noise.begin(), noise.end());
    }
    TempDevice device;
    FileSource file;
    ASSERT_TRUE(file.Open(device.Write("mixed.mp3", mixed).c_str()));
    Mp3StreamInfo info{};
    ASSERT_TRUE(ScanMp3Duration(file, info));
    CountingSink sink;
    Mp3FeedStats stats;
    ASSERT_TRUE(FeedMp3File(file, info.format, sink, &stats));
    // More than five frames must still decode after the noise.
    EXPECT_GT(stats.frames, 5u) << "undamaged frames still decode";
    EXPECT_EQ(sink.total, stats.pcmBytes);
}

}  // namespace
