/*
 * Checks that three decoding paths produce exactly the PCM bytes of a bare libmad decode loop over
 * the same stream: the in-process WAV export, the built tool run as a separate process, and the
 * frame feeder reading files wrapped in tags and junk. Conversion carries rounding residuals from
 * one call to the next, so each reference decode starts from the residuals the path under test
 * starts with. These are read from Mp3Residuals() before the decode, or are zero for a new
 * process. ReadWav and FirstDifference turn the outputs into comparable bytes and readable failure
 * text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "BareMadDecoder.h"
#include "Mp3FrameFeeder.h"
#include "Mp3TestFiles.h"
#include "WavExport.h"
#include "decoders/Mp3PcmConversion.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3Duration.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Keeps every PCM byte in order for a byte-for-byte comparison.
class VectorSink : public PcmSink {
public:
    void Write(const std::uint8_t* pcm, std::size_t bytes) override {
        data.insert(data.end(), pcm, pcm + bytes);
    }
    Bytes data;
};

// Works on a copy padded with eight zero bytes so the last frame has bytes after its end, and on a
// copy of the residuals so the caller's start values stay unchanged.
Bytes Reference(const Bytes& stream, const std::int32_t startResidual[2], BareMadStats* stats = nullptr) {
    Bytes guarded = stream;
    guarded.resize(guarded.size() + 8, 0);
    std::int32_t residual[2] = {startResidual[0], startResidual[1]};
    VectorSink sink;
    const BareMadStats s = BareMadDecode(guarded, residual, sink);
    if (stats != nullptr) *stats = s;
    return sink.data;
}

struct Wav {
    int channels = 0;
    int sampleRate = 0;
    Bytes pcm;
};

Wav ReadWav(const std::filesystem::path& path) {
    const Bytes b = testsupport::ReadFile(path);
    Wav wav;
    // A file shorter than the 44-byte header yields zero channels and no PCM.
    if (b.size() < 44) return wav;
    // Assumes the plain 44-byte little-endian layout: channels at offset 22, rate at 24, data size
    // at 40, and samples from 44 on.
    wav.channels = b[22] | (b[23] << 8);
    wav.sampleRate = b[24] | (b[25] << 8) | (b[26] << 16) | (b[27] << 24);
    const std::size_t dataBytes = b[40] | (b[41] << 8) | (b[42] << 16) | (std::size_t{b[43]} << 24);
    // The stated data size is clipped to the bytes actually present after the header.
    wav.pcm.assign(b.begin() + 44,
                   b.begin() + 44 + static_cast<std::ptrdiff_t>(std::min(dataBytes, b.size() - 44)));
    return wav;
}

// The first sample index where two PCM byte strings differ, for a readable failure.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // Steps over 16-bit samples, so with stereo the index counts left and right samples alike. If
    // the shared prefix matches, it reports the two sizes instead.
    for (std::size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1])
            return "first difference at sample " + std::to_string(i / 2);
    }
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// The tool's decode-to-WAV path, in-process for every version, layer and mode.
TEST(BitExact, WavExportEqualsTheBareLibmadLoopForEveryVersionLayerAndMode) {
    TempDevice scratch;  // a scratch folder for the WAV files; the fixtures are the device now
    // Device paths such as "\mp3\<name>" now resolve inside the fixture folder, while WAV files go
    // to scratch through host paths.
    files::SetDeviceRoot(TOVREL_TEST_DATA);
    for (const std::string& name : AllFixtureNames()) {
        SCOPED_TRACE(name);
        const std::filesystem::path output = scratch.Host(name + ".wav");
        // The export starts from the current residuals and changes them, so they are captured
        // first for the reference.
        const std::int32_t start[2] = {Mp3Residuals()[0], Mp3Residuals()[1]};
        std::string error;
        ASSERT_TRUE(DecodeMp3ToWav(u"\\mp3\\" + text::Utf8ToUtf16(name), output, error, nullptr)) << error;

        BareMadStats stats;
        const Bytes expected = Reference(ReadFixture(name), start, &stats);
        const Wav wav = ReadWav(output);
        ASSERT_GT(stats.frames, 5u);
        EXPECT_EQ(wav.channels, stats.channels);
        EXPECT_EQ(wav.sampleRate, stats.sampleRate);
        // Sizes are compared first, so a length mismatch is not reported as a content mismatch.
        ASSERT_EQ(wav.pcm.size(), expected.size()) << FirstDifference(wav.pcm, expected);
        EXPECT_TRUE(wav.pcm == expected) << FirstDifference(wav.pcm, expected);
    }
}

// The executable itself, once: a new process starts with zero residuals.
TEST(BitExact, ToolExecutableWritesTheSamePcm) {
    TempDevice scratch;
    const std::string name = "mpeg1_l3_stereo.mp3";
    const std::filesystem::path input = std::filesystem::path(TOVREL_TEST_DATA) / "mp3" / name;
    const std::filesystem::path output = scratch.Host("out.wav");
    const std::string command = std::string("\"") + TOVREL_BIN_DIR + "/tovrel-play\" \"" + input.string() +
                                "\" -o \"" + output.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // A new process starts with zero residuals, so the reference does too.
    const std::int32_t zero[2] = {0, 0};
    const Bytes expected = Reference(ReadFixture(name), zero);
    const Wav wav = ReadWav(output);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 44100);
    ASSERT_EQ(wav.pcm.size(), expected.size());
    EXPECT_TRUE(wav.pcm == expected) << FirstDifference(wav.pcm, expected);
}

TEST(BitExact, TagsAndJunkAroundTheFramesAreSkipped) {
    TempDevice device;
    for (const char* name : {"mpeg1_l3_stereo.mp3", "mpeg2_l2_mono.mp3", "mpeg25_l1_stereo.mp3"}) {
        SCOPED_TRACE(name);
        const Bytes audio = ReadFixture(name);
        // The 0xFF bytes here are followed by bytes without the sync bits, so they cannot begin a
        // valid header.
        const Bytes junk = {'j', 'u', 'n', 'k', 0xFF, 0x00, 0xFF, 0x12, 'x'};
        const Bytes file =
            Concat({Id3v2Tag(3000), junk, audio, Id3v1Tag("Song", "Band", "Record", "1997", "", 9), {1, 2}});

        FileSource source;
        ASSERT_TRUE(source.Open(device.Write("wrapped.mp3", file).c_str()));
        Mp3StreamInfo info{};
        ASSERT_TRUE(ScanMp3Duration(source, info));
        const std::int32_t start[2] = {Mp3Residuals()[0], Mp3Residuals()[1]};
        VectorSink sink;
        Mp3FeedStats stats;
        ASSERT_TRUE(FeedMp3File(source, info.format, sink, &stats));

        // The reference decodes only the bare audio, so the tags and junk must add no PCM.
        const Bytes expected = Reference(audio, start);
        ASSERT_EQ(sink.data.size(), expected.size()) << FirstDifference(sink.data, expected);
        EXPECT_TRUE(sink.data == expected) << FirstDifference(sink.data, expected);
        EXPECT_EQ(stats.recoverableErrors + stats.fatalErrors, 0u) << "the resync lands on real frames only";
    }
}

}  // namespace
