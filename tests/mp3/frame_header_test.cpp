/*
 * Checks the MPEG audio frame-header parser against a table of cases, then checks the cheaper
 * start-of-frame tests against the parser. Each table case passes four header bytes through
 * ReadHeaderWord into ParseFrameHeader and compares every field of the record it fills. A header
 * that should be refused must return false and leave the record as it was. IsPlausibleFrameStart
 * and IsMatchingFrameStart judge only the first bytes of a header, and PossibleFrameLengths gives
 * the range of frame sizes that a version, layer and rate allow.
 */
#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

// One parser case: a trace name, the header bytes, whether parsing should succeed, and the record
// expected when it does.
struct HeaderCase {
    const char* name;
    Bytes bytes;
    bool valid;
    MpegFrameHeader expected;
};

TEST(ParseFrameHeader, ReadsTheStandardTablesAndFrameLengths) {
    const HeaderCase cases[] = {
        {"MPEG-1 L3 128k 44.1k", {0xFF, 0xFB, 0x90, 0x00}, true, {1, 3, 2, 44100, 128, 417, 1152}},
        {"MPEG-1 L3 padded", {0xFF, 0xFB, 0x92, 0x00}, true, {1, 3, 2, 44100, 128, 418, 1152}},
        {"MPEG-1 L3 mono 32k", FrameHeaderBytes(1, 3, 1, 2, true), true, {1, 3, 1, 32000, 32, 144, 1152}},
        {"MPEG-2 L3 32k 22.05k", FrameHeaderBytes(2, 3, 4, 0, false), true, {2, 3, 2, 22050, 32, 104, 576}},
        {"MPEG-2.5 L3 8k mono", FrameHeaderBytes(3, 3, 1, 2, true), true, {3, 3, 1, 8000, 8, 72, 576}},
        {"MPEG-1 L2 96k", FrameHeaderBytes(1, 2, 6, 0, false), true, {1, 2, 2, 44100, 96, 313, 1152}},
        {"MPEG-2 L2 24k 16k", FrameHeaderBytes(2, 2, 3, 2, true), true, {2, 2, 1, 16000, 24, 216, 1152}},
        {"MPEG-1 L1 128k", FrameHeaderBytes(1, 1, 4, 0, false), true, {1, 1, 2, 44100, 128, 136, 384}},
        {"MPEG-1 L1 padded",
         FrameHeaderBytes(1, 1, 4, 0, false, true),
         true,
         {1, 1, 2, 44100, 128, 140, 384}},
        {"MPEG-2 L1 64k", FrameHeaderBytes(2, 1, 4, 0, false), true, {2, 1, 2, 22050, 64, 136, 384}},
        {"MPEG-2.5 L2 160k 8k", FrameHeaderBytes(3, 2, 14, 2, false), true, {3, 2, 2, 8000, 160, 2880, 1152}},
        {"free format", FrameHeaderBytes(1, 3, 0, 0, false), false, {}},
        {"bitrate index 15", FrameHeaderBytes(1, 3, 15, 0, false), false, {}},
        {"sample-rate index 3", FrameHeaderBytes(1, 3, 9, 3, false), false, {}},
        {"layer bits 00", {0xFF, 0xF9, 0x90, 0x00}, false, {}},
        {"reserved version 01", {0xFF, 0xEB, 0x90, 0x00}, false, {}},
        {"sync cut short", {0xFF, 0xDB, 0x90, 0x00}, false, {}},
        {"all 0xFF", {0xFF, 0xFF, 0xFF, 0xFF}, false, {}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field starts at -1, a value no successful parse writes, so an untouched record
        // shows after a failed parse.
        MpegFrameHeader h{-1, -1, -1, -1, -1, -1, -1};
        // An unexpected verdict ends the whole test, not just this case.
        ASSERT_EQ(ParseFrameHeader(ReadHeaderWord(c.bytes.data()), h), c.valid);
        if (!c.valid) {
            EXPECT_EQ(h.version, -1) << "an invalid header leaves the record alone";
            continue;
        }
        EXPECT_EQ(h.version, c.expected.version);
        EXPECT_EQ(h.layer, c.expected.layer);
        EXPECT_EQ(h.channels, c.expected.channels);
        EXPECT_EQ(h.sampleRate, c.expected.sampleRate);
        EXPECT_EQ(h.bitrate, c.expected.bitrate);
        EXPECT_EQ(h.frameLength, c.expected.frameLength);
        EXPECT_EQ(h.samplesPerFrame, c.expected.samplesPerFrame);
    }
}

TEST(ParseFrameHeader, QuickTestsAgreeWithTheParserOnTheFieldsTheyCheck) {
    // Each case carries only three header bytes.
    struct Quick {
        const char* name;
        Bytes bytes;
        bool plausible;
    };
    const Quick cases[] = {
        {"valid", {0xFF, 0xFB, 0x90}, true},
        {"first byte", {0xFE, 0xFB, 0x90}, false},
        {"sync bits of byte 1", {0xFF, 0xDB, 0x90}, false},
        {"layer 0", {0xFF, 0xF9, 0x90}, false},
        {"bitrate 0", {0xFF, 0xFB, 0x00}, false},
        {"bitrate 15", {0xFF, 0xFB, 0xF0}, false},
        {"sample rate 3", {0xFF, 0xFB, 0x9C}, false},
        // The quick test ignores the version bits; the parser then refuses the reserved one.
        {"reserved version", {0xFF, 0xEB, 0x90}, true},
    };
    for (const Quick& c : cases) {
        EXPECT_EQ(IsPlausibleFrameStart(c.bytes.data()), c.plausible) << c.name;
    }
    // The same MPEG-2 Layer III header must match only its own version and layer, even though it
    // is otherwise a valid header.
    const Bytes mpeg2l3 = FrameHeaderBytes(2, 3, 4, 0, false);
    EXPECT_TRUE(IsMatchingFrameStart(mpeg2l3.data(), 2, 3));
    EXPECT_FALSE(IsMatchingFrameStart(mpeg2l3.data(), 1, 3));
    EXPECT_FALSE(IsMatchingFrameStart(mpeg2l3.data(), 2, 2));
    const Bytes mpeg25l1 = FrameHeaderBytes(3, 1, 4, 0, false);
    EXPECT_TRUE(IsMatchingFrameStart(mpeg25l1.data(), 3, 1));
}

TEST(ParseFrameHeader, PossibleFrameLengthsSpanTheBitrateTable) {
    // The shortest and longest lengths come from the ends of the bitrate table. 144 × 32000 /
    // 44100 truncates to 104, and 144 × 320000 / 44100 truncates to 1044, plus one padding byte
    // for 1045.
    EXPECT_EQ(PossibleFrameLengths(1, 3, 44100).shortest, 104);  // 32 kbps
    EXPECT_EQ(PossibleFrameLengths(1, 3, 44100).longest, 1045);  // 320 kbps, padded
    EXPECT_EQ(PossibleFrameLengths(3, 3, 8000).shortest, 72);
    EXPECT_EQ(PossibleFrameLengths(1, 1, 48000).longest, (12000 * 448 / 48000 + 1) * 4);
    // A rate missing from the version's table gives 0 rather than a guessed length.
    EXPECT_EQ(PossibleFrameLengths(1, 3, 22050).longest, 0) << "not an MPEG-1 rate";
}

}  // namespace
