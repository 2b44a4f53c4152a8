/*
 * Tests the one-frame contract of Mp3Decoder::DecodeFrame: the result code, the bytes produced and
 * consumed, and an output left untouched on failure. It also tests ConvertMadPcm, which turns mad
 * fixed-point samples into 16-bit little-endian PCM and carries a residual per channel. Frames
 * walks a fixture from header to header to find frame offsets. Decode fills the output with 0xAB
 * and both counters with 77, so stray writes past the PCM and counters left unset both show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Mp3TestFiles.h"
#include "decoders/Mp3Decoder.h"
#include "decoders/Mp3PcmConversion.h"

namespace {

struct Frame {
    std::size_t offset;
    MpegFrameHeader header;
};

// Stops at the first position that does not parse as a header, or where fewer than four bytes
// remain. The next header is looked for exactly frameLength bytes on.
std::vector<Frame> Frames(const Bytes& stream) {
    std::vector<Frame> frames;
    std::size_t p = 0;
    MpegFrameHeader h;
    while (p + 4 <= stream.size() && ParseFrameHeader(ReadHeaderWord(stream.data() + p), h)) {
        frames.push_back({p, h});
        p += static_cast<std::size_t>(h.frameLength);
    }
    return frames;
}

struct Call {
    Mp3DecodeResult result;
    std::uint32_t produced;
    std::uint32_t consumed;
};

Call Decode(Mp3Decoder& decoder, const std::uint8_t* input, std::size_t length,
            std::vector<std::uint8_t>& out, std::size_t capacity) {
    // The marker fills capacity plus sixteen bytes, so any write past the stated capacity is
    // visible.
    out.assign(capacity + 16, 0xAB);
    Call c{};
    // 77 matches no expected count, so a counter the decoder leaves unwritten makes the test fail.
    c.produced = c.consumed = 77;
    c.result = decoder.DecodeFrame(input, static_cast<std::uint32_t>(length), out.data(),
                                   static_cast<std::uint32_t>(capacity), &c.produced, &c.consumed, 16);
    return c;
}

TEST(Mp3Decoder, DecodesOneFrameAndReportsItsLengthAndPcmSize) {
    struct SizeCase {
        const char* fixture;
        std::uint32_t pcmBytes;
    };
    for (const SizeCase s :
         {SizeCase{"mpeg1_l3_stereo.mp3", 1152 * 2 * 2}, SizeCase{"mpeg2_l3_mono.mp3", 576 * 2},
          SizeCase{"mpeg1_l1_stereo.mp3", 384 * 2 * 2}, SizeCase{"mpeg25_l2_mono.mp3", 1152 * 2}}) {
        SCOPED_TRACE(s.fixture);
        const Bytes stream = ReadFixture(s.fixture);
        const std::vector<Frame> frames = Frames(stream);
        ASSERT_GE(frames.size(), 3u);
        Mp3Decoder decoder;
        decoder.Open();
        std::vector<std::uint8_t> out;
        // Two frames are decoded, so the second call also runs with the state left by the first.
        for (int i = 0; i < 2; ++i) {
            const Call c = Decode(decoder, stream.data() + frames[i].offset, stream.size() - frames[i].offset,
                                  out, 4608);
            ASSERT_EQ(c.result, Mp3Ok);
            EXPECT_EQ(c.produced, s.pcmBytes);
            EXPECT_EQ(c.consumed, static_cast<std::uint32_t>(frames[i].header.frameLength));
            // out[pcmBytes] is the first byte after the PCM and must still hold the marker.
            EXPECT_EQ(out[s.pcmBytes], 0xAB) << "nothing written past the PCM";
        }
    }
}

TEST(Mp3Decoder, NeedsTheWholeFramePlusEightBytes) {
    const Bytes stream = ReadFixture("mpeg1_l3_stereo.mp3");
    const std::vector<Frame> frames = Frames(stream);
    const std::size_t length = static_cast<std::size_t>(frames[0].header.frameLength);
    Mp3Decoder decoder;
    decoder.Open();
    std::vector<std::uint8_t> out;
    // Every cut short of the frame length plus eight bytes, including the exact frame and frame +
    // 7, is refused with nothing consumed. At + 8 the frame decodes, but only its own length is
    // consumed.
    for (const std::size_t cut : {std::size_t{3}, length / 2, length, length + 7}) {
        const Call c = Decode(decoder, stream.data(), cut, out, 4608);
        EXPECT_EQ(c.result, Mp3NeedMoreData) << cut;
        EXPECT_EQ(c.produced, 0u);
        EXPECT_EQ(c.consumed, 0u);
    }
    const Call c = Decode(decoder, stream.data(), length + 8, out, 4608);
    EXPECT_EQ(c.result, Mp3Ok);
    EXPECT_EQ(c.consumed, length);
}

TEST(Mp3Decoder, DamagedInputIsRecoverableAndConsumesNothing) {
    const Bytes layer1 = ReadFixture("mpeg1_l1_stereo.mp3");
    Bytes badAllocation(layer1.begin(), layer1.begin() + 400);
    // Byte 4 is the first byte after the four-byte header, so its top four bits are the first
    // allocation field.
    badAllocation[4] |= 0xF0;  // allocation code 15 is forbidden
    Mp3Decoder decoder;
    decoder.Open();
    std::vector<std::uint8_t> out;
    // Starting one byte into the stream misses the sync word. The error can be recovered from, and
    // with nothing consumed the caller has to move forward itself.
    const Call lostSync = Decode(decoder, layer1.data() + 1, layer1.size() - 1, out, 4608);
    EXPECT_EQ(lostSync.result, Mp3RecoverableError);
    EXPECT_EQ(lostSync.consumed, 0u);
    const Call bad = Decode(decoder, badAllocation.data(), badAllocation.size(), out, 4608);
    EXPECT_EQ(bad.result, Mp3RecoverableError);
    EXPECT_EQ(bad.consumed, 0u);
    EXPECT_EQ(bad.produced, 0u);
}

TEST(Mp3Decoder, ABadBufferIsFatal) {
    Mp3Decoder decoder;
    decoder.Open();
    std::uint8_t out[16];
    std::uint32_t produced = 5, consumed = 5;
    // A null input is fatal, and both counters are still set to zero.
    EXPECT_EQ(decoder.DecodeFrame(nullptr, 0, out, sizeof out, &produced, &consumed, 16), Mp3FatalError);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(consumed, 0u);
}

TEST(Mp3Decoder, OutputOneByteShortWritesNothing) {
    const Bytes stream = ReadFixture("mpeg1_l3_stereo.mp3");
    Mp3Decoder decoder;
    decoder.Open();
    std::vector<std::uint8_t> out;
    // 4607 is one byte less than the 4608 an MPEG-1 L3 stereo frame needs. Every marker byte,
    // including the sixteen extra, must survive.
    const Call c = Decode(decoder, stream.data(), stream.size(), out, 4607);
    EXPECT_EQ(c.result, Mp3OutputTooSmall);
    EXPECT_EQ(c.produced, 0u);
    EXPECT_EQ(c.consumed, 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xAB), static_cast<long>(out.size()));
}

TEST(Mp3Decoder, AfterResetAFrameThatLeansOnTheReservoirIsRecoverable) {
    const Bytes stream = ReadFixture("mpeg1_l3_stereo.mp3");
    const std::vector<Frame> frames = Frames(stream);
    // main_data_begin: the first 9 bits after the header (no CRC in LAME's output).
    std::size_t leaning = 0;
    // Frame 0 is skipped. The nine bits are built from two bytes: side bytes 0x01 0x80 give (0x01
    // << 1) | 1 = 3.
    for (std::size_t i = 1; i < frames.size() && leaning == 0; ++i) {
        const std::uint8_t* side = stream.data() + frames[i].offset + 4;
        if (((side[0] << 1) | (side[1] >> 7)) != 0) leaning = i;
    }
    ASSERT_NE(leaning, 0u) << "the fixture should use the bit reservoir";
    Mp3Decoder decoder;
    decoder.Open();
    std::vector<std::uint8_t> out;
    // Decoding every frame up to the leaning one fills the reservoir, so that frame decodes. After
    // Reset the same frame fails in a way that can be recovered from, and the decoder stays open.
    for (std::size_t i = 0; i <= leaning; ++i) {
        ASSERT_EQ(
            Decode(decoder, stream.data() + frames[i].offset, stream.size() - frames[i].offset, out, 4608)
                .result,
            Mp3Ok);
    }
    decoder.Reset();
    EXPECT_TRUE(decoder.IsOpen());
    const std::size_t at = frames[leaning].offset;
    EXPECT_EQ(Decode(decoder, stream.data() + at, stream.size() - at, out, 4608).result, Mp3RecoverableError);
}

// A closed decoder answers Mp3Ok with zero counts rather than an error. Reset and Close on a
// decoder that was never opened are allowed.
TEST(Mp3Decoder, AClosedDecoderDoesNothing) {
    Mp3Decoder decoder;
    EXPECT_FALSE(decoder.IsOpen());
    decoder.Reset();
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
    const Bytes stream = ReadFixture("mpeg1_l3_stereo.mp3");
    std::vector<std::uint8_t> out;
    const Call c = Decode(decoder, stream.data(), stream.size(), out, 4608);
    EXPECT_EQ(c.result, Mp3Ok);
    EXPECT_EQ(c.produced, 0u);
    EXPECT_EQ(c.consumed, 0u);
    decoder.Open();
    EXPECT_TRUE(decoder.IsOpen());
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
}

TEST(ConvertMadPcm, TruncatesWithErrorFeedbackAndClips) {
    struct ConversionCase {
        const char* name;
        std::vector<mad_fixed_t> samples;
        std::int32_t residualIn;
        std::vector<std::int16_t> expected;
        std::int32_t residualOut;
    };
    // One 16-bit step is 8192 fixed units (0x08000000, that is half, gives 16384). -1 becomes
    // sample -1, which is -8192 units, and carries 8191. Clipping 0x10000005 to 32767 carries the
    // 8192 excess plus 5, which turns the next 0 into 1 and leaves 5. In the last case 0x7FFFFFFF
    // + 1 wraps to the most negative value.
    const ConversionCase cases[] = {
        {"one half", {0x08000000}, 0, {16384}, 0},
        {"minus one step", {-1}, 0, {-1}, 8191},
        {"residual carried", {-1, 1}, 0, {-1, 1}, 0},
        {"clipped excess feeds the next sample", {0x10000005, 0}, 0, {32767, 1}, 5},
        {"negative clip", {-0x10000001}, 0, {-32768}, -1},
        {"residual lifts a sample", {0x1000}, 0x1000, {1}, 0},
        {"wrap-around of the sum",
         {0x7FFFFFFF},
         1,
         {-32768},
         static_cast<std::int32_t>(0x80000000u + 0x10000000u)},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A null right channel means mono, and 12345 in the second residual shows whether it gets
        // touched.
        std::int32_t residual[2] = {c.residualIn, 12345};
        std::vector<std::uint8_t> out(c.samples.size() * 2, 0);
        ConvertMadPcm(c.samples.data(), nullptr, c.samples.size(), out.data(), residual);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Each output sample is read back as two little-endian bytes.
            EXPECT_EQ(static_cast<std::int16_t>(out[2 * i] | (out[2 * i + 1] << 8)), c.expected[i]) << i;
        }
        EXPECT_EQ(residual[0], c.residualOut);
        EXPECT_EQ(residual[1], 12345) << "mono touches only the first residual";
    }
}

TEST(ConvertMadPcm, StereoInterleavesWithOneResidualPerChannel) {
    const mad_fixed_t left[] = {-1, -1};
    const mad_fixed_t right[] = {0x08000000, 0x10000005};
    std::int32_t residual[2] = {0, 0};
    std::uint8_t out[8];
    ConvertMadPcm(left, right, 2, out, residual);
    // Output is interleaved left, right, left, right. The right channel's 0x10000005 clips to
    // 32767 and, with no sample after it, keeps the excess 8197.
    const std::int16_t expected[] = {-1, 16384, 0, 32767};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<std::int16_t>(out[2 * i] | (out[2 * i + 1] << 8)), expected[i]);
    EXPECT_EQ(residual[0], 8190);  // -1 + 8191 quantises to 0 and keeps 8190
    EXPECT_EQ(residual[1], 8197);
}

TEST(Mp3Decoder, ResidualsOutliveCloseAndOpen) {
    const Bytes stream = ReadFixture("mpeg1_l3_stereo.mp3");
    const std::vector<Frame> frames = Frames(stream);
    Mp3Decoder decoder;
    decoder.Open();
    std::vector<std::uint8_t> out;
    // The results are ignored, because these four frames only serve to leave nonzero residuals
    // behind.
    for (std::size_t i = 0; i < 4; ++i)
        Decode(decoder, stream.data() + frames[i].offset, stream.size() - frames[i].offset, out, 4608);
    // Mp3Residuals() is state shared outside the decoder object, so Close, Open and Reset leave it
    // as it was.
    const std::int32_t before[2] = {Mp3Residuals()[0], Mp3Residuals()[1]};
    EXPECT_TRUE(before[0] != 0 || before[1] != 0) << "a tone leaves residuals behind";
    decoder.Close();
    decoder.Open();
    decoder.Reset();
    EXPECT_EQ(Mp3Residuals()[0], before[0]);
    EXPECT_EQ(Mp3Residuals()[1], before[1]);
}

}  // namespace
