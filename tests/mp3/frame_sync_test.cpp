/*
 * Tests FileSource, the seekable reader that the frame searches use, and the two searches built on
 * it. FindFrameSync scans forward from the file's current position for the first plausible frame
 * header. On success it returns that header's offset and leaves the file positioned there.
 * FindMatchingFrameSync also requires a given version and layer. A search that finds nothing
 * returns FILE_SOURCE_FAILED, and so do Seek and FindFrameSync on a closed source.
 */
#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/FrameSync.h"

namespace {

// The four bytes of an MPEG-1 Layer III header at 128 kbps and 44.1 kHz, the same bytes the header
// tests parse.
const Bytes kMpeg1L3 = {0xFF, 0xFB, 0x90, 0x00};

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

TEST(FileSource, ClosedSourceFailsQuietly) {
    FileSource file;
    std::uint8_t byte = 0;
    // Starts nonzero so that the test proves a failed Read resets the count to 0.
    DWORD got = 7;
    EXPECT_EQ(file.Seek(0, FILE_BEGIN), FILE_SOURCE_FAILED);
    EXPECT_FALSE(file.Read(&byte, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(FindFrameSync(file), FILE_SOURCE_FAILED);
    TempDevice device;
    // Opening a path that does not exist fails and leaves the source closed.
    EXPECT_FALSE(file.Open(device.Device("missing.mp3").c_str()));
    EXPECT_FALSE(file.IsOpen());
}

TEST(FileSource, ReadsSeeksAndSizes) {
    TempDevice device;
    const auto path = device.Write("a.bin", {1, 2, 3, 4, 5, 6});
    FileSource file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.Size(), 6);
    EXPECT_EQ(file.Seek(2, FILE_BEGIN), 2);
    // FILE_CURRENT is relative: from 2, one more lands on 3, so the read below starts at the
    // fourth byte, whose value is 4.
    EXPECT_EQ(file.Seek(1, FILE_CURRENT), 3);
    std::uint8_t bytes[8] = {};
    DWORD got = 0;
    ASSERT_TRUE(file.Read(bytes, 8, &got));
    // Asking for 8 bytes when 3 remain succeeds with a short count.
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(bytes[0], 4);
    ASSERT_TRUE(file.Read(bytes, 8, &got));
    EXPECT_EQ(got, 0u) << "the end of the file reads as 0 bytes";
    // From the end at 6, moving back 10 would land at -4, so the seek fails.
    EXPECT_EQ(file.Seek(-10, FILE_CURRENT), FILE_SOURCE_FAILED);
    file.Close();
    EXPECT_EQ(file.Seek(0, FILE_BEGIN), FILE_SOURCE_FAILED);
}

TEST(FrameSync, FindsHeadersAcrossWindowsAndPositionsTheFile) {
    struct SyncCase {
        const char* name;
        Bytes file;
        std::int64_t start;
        std::int64_t expected;
    };
    // At 4094 the header's four bytes straddle offset 4096. A header whose fourth byte is missing
    // at the end of the file is not found. Starting at offset 1 skips the header at 0, so the next
    // header, after 4 + 20 bytes, is found at 24.
    const SyncCase cases[] = {
        {"at the start", Concat({kMpeg1L3, Zeros(10)}), 0, 0},
        {"split between two windows", Concat({Zeros(4094), kMpeg1L3, Zeros(100)}), 0, 4094},
        {"in the second window", Concat({Zeros(5000), kMpeg1L3, Zeros(10)}), 0, 5000},
        {"the last four bytes", Concat({Zeros(9000), kMpeg1L3}), 0, 9000},
        {"cut by the end of the file", Concat({Zeros(9000), {0xFF, 0xFB, 0x90}}), 0, FILE_SOURCE_FAILED},
        {"behind the start position", Concat({kMpeg1L3, Zeros(20), kMpeg1L3}), 1, 24},
        {"none", Zeros(10000), 0, FILE_SOURCE_FAILED},
        {"empty file", {}, 0, FILE_SOURCE_FAILED},
    };
    TempDevice device;
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileSource file;
        ASSERT_TRUE(file.Open(device.Write("s.mp3", c.file).c_str()));
        // The search starts wherever the file is positioned, so the start position is set first.
        ASSERT_EQ(file.Seek(c.start, FILE_BEGIN), c.start);
        EXPECT_EQ(FindFrameSync(file), c.expected);
        if (c.expected != FILE_SOURCE_FAILED) {
            // A successful search leaves the file at the header it found, ready to read the frame.
            EXPECT_EQ(file.Seek(0, FILE_CURRENT), c.expected);
        }
    }
}

TEST(FrameSync, MatchingSearchWantsVersionAndLayer) {
    TempDevice device;
    // An MPEG-2 Layer III header sits at 100, and after 196 zero bytes an MPEG-1 one sits at 100 +
    // 4 + 196 = 300.
    const Bytes bytes =
        Concat({Zeros(100), FrameHeaderBytes(2, 3, 4, 0, false), Zeros(196), kMpeg1L3, Zeros(50)});
    FileSource file;
    ASSERT_TRUE(file.Open(device.Write("m.mp3", bytes).c_str()));
    struct Want {
        int version, layer;
        std::int64_t expected;
    };
    for (const Want w :
         {Want{2, 3, 100}, Want{1, 3, 300}, Want{1, 2, FILE_SOURCE_FAILED}, Want{3, 3, FILE_SOURCE_FAILED}}) {
        // Each search begins again at offset 0, because a previous search moves the file.
        file.Seek(0, FILE_BEGIN);
        EXPECT_EQ(FindMatchingFrameSync(file, w.version, w.layer), w.expected) << w.version << "/" << w.layer;
    }
}

}  // namespace
