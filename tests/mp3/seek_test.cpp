/*
 * Checks MP3 seeking on a file built from an ID3v2 tag, a Layer II stereo fixture and an ID3v1
 * tag. ScanMp3Duration fills the stream info first. FindMp3SeekTarget then turns milliseconds into
 * a sample index and jumps from the audio start by whole mean-length frames. It then searches
 * forward to the next real frame header and leaves the file there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Mp3TestFiles.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Seek.h"

namespace {

// Frame starts of a clean stream, walking header to header from offset base.
std::vector<std::int64_t> FrameStarts(const Bytes& audio, std::int64_t base) {
    // Stops at the first position whose four bytes do not parse, so it only suits a stream with no
    // junk between frames.
    std::vector<std::int64_t> starts;
    std::size_t p = 0;
    MpegFrameHeader h;
    while (p + 4 <= audio.size() && ParseFrameHeader(ReadHeaderWord(audio.data() + p), h)) {
        starts.push_back(base + static_cast<std::int64_t>(p));
        p += static_cast<std::size_t>(h.frameLength);
    }
    return starts;
}

class Mp3SeekTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_ = ReadFixture("mpeg1_l2_stereo.mp3");
        const Bytes bytes = Concat({Id3v2Tag(1000), audio_, Id3v1Tag("t", "a", "b", "1999", "c", 1)});
        ASSERT_TRUE(file_.Open(device_.Write("seek.mp3", bytes).c_str()));
        // The seek needs the stream info that this scan fills, so the scan must run first.
        ASSERT_TRUE(ScanMp3Duration(file_, info_));
        ASSERT_EQ(info_.audioStart, 1010);
    }

    TempDevice device_;
    Bytes audio_;
    FileSource file_;
    Mp3StreamInfo info_{};
};

TEST_F(Mp3SeekTest, JumpsProportionallyFromTheStartOfTheAudioToTheNextFrame) {
    const std::vector<std::int64_t> starts = FrameStarts(audio_, info_.audioStart);
    ASSERT_GT(starts.size(), 10u);
    for (const std::int32_t ms : {0, 200, 400}) {
        SCOPED_TRACE(ms);
        Mp3SeekTarget target{};
        ASSERT_TRUE(FindMp3SeekTarget(file_, info_, ms, target));
        // At 400 ms this is 17640 samples, or 15 whole frames of 1152, so the jump lands 15 mean
        // frame lengths after the audio start.
        const std::uint32_t frame = static_cast<std::uint32_t>(44100.0 * ms * 0.001);
        EXPECT_EQ(target.frame, frame);
        EXPECT_EQ(target.computedOffset,
                  info_.audioStart + std::int64_t{frame / 1152} * info_.format.frameLength);
        // The seek must land on the first real frame start at or after the computed offset.
        const auto next = std::lower_bound(starts.begin(), starts.end(), target.computedOffset);
        ASSERT_NE(next, starts.end());
        EXPECT_EQ(target.frameOffset, *next);
        EXPECT_EQ(file_.Seek(0, FILE_CURRENT), target.frameOffset);
    }
}

TEST_F(Mp3SeekTest, NoFrameAfterTheJumpLeavesTheFileAtTheComputedOffset) {
    // A mean frame length as long as the audio puts the second frame's time into the ID3v1 tag.
    Mp3StreamInfo stretched = info_;
    stretched.format.frameLength = static_cast<std::int32_t>(info_.audioSize);
    Mp3SeekTarget target{};
    // 1190 / 1152 is one whole frame, so the jump lands one stretched frame length, the whole
    // audio, past the start. That puts it on the ID3v1 tag, where no frame follows.
    EXPECT_FALSE(FindMp3SeekTarget(file_, stretched, 27, target));  // 27 ms: frame 1190 of 44100 Hz
    EXPECT_EQ(file_.Seek(0, FILE_CURRENT), info_.audioStart + info_.audioSize);
}

}  // namespace
