// FLAC frame headers read from bytes: every rate and size code, the CRC-8, agreement with the
// stream, and the stream's end found only where two frames meet.
#include <gtest/gtest.h>

#include <vector>

#include "decoders/flac/FlacFrameHeader.h"

namespace {

// CRC-8 as FLAC frame headers use it: polynomial 0x07, start value 0, most significant bit first,
// taken over every byte before the CRC byte.
std::uint8_t Crc8(const std::vector<std::uint8_t>& b) {
    std::uint8_t crc = 0;
    for (std::uint8_t byte : b) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// A fixed-block-size header: frame number (< 128), size and rate codes and their extra bytes.
std::vector<std::uint8_t> Header(unsigned number, unsigned sizeCode, unsigned rateCode,
                                 std::vector<std::uint8_t> extra = {}, unsigned channelCode = 1,
                                 unsigned depthCode = 4) {
    // Byte 2 holds the block-size code in its high nibble and the rate code in its low nibble.
    // Byte 3 holds the channel assignment and the sample-size code; the defaults 1 and 4 mean two
    // channels and 16 bits. Byte 4 is the frame number as a one-byte UTF-8 value, which is why it
    // must stay under 128.
    std::vector<std::uint8_t> h = {0xFF, 0xF8, static_cast<std::uint8_t>(sizeCode << 4 | rateCode),
                                   static_cast<std::uint8_t>(channelCode << 4 | depthCode << 1),
                                   static_cast<std::uint8_t>(number)};
    for (std::uint8_t b : extra) h.push_back(b);
    // The CRC covers the sync bytes, the coded fields and the extra bytes, so it is appended last.
    h.push_back(Crc8(h));
    return h;
}

const FlacStreamBasics kStereo44{44100, 2, 16, 4096, 4096};

TEST(FlacFrameHeader, CodesAndChecks) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        FlacStreamBasics stream;
        bool valid;
        std::uint64_t first;
        std::uint32_t size;
    };
    // Worked codes: size code 6 reads one extra byte plus 1 (99 -> 100), and code 7 reads two
    // bytes plus 1 (0x0FFF -> 4096). Rate code 13 is in Hz (0xAC44 = 44100), 14 in tens of Hz
    // (0x113A = 4410 -> 44100), and 12 in kHz (44 -> 44000, hence that case's own stream).
    const Case cases[] = {
        {"44.1 kHz, 4096", Header(3, 12, 9), kStereo44, true, 3 * 4096, 4096},
        {"rate as STREAMINFO, 576", Header(0, 2, 0), kStereo44, true, 0, 576},
        {"size in a byte", Header(1, 6, 9, {99}), kStereo44, true, 4096, 100},
        {"size in two bytes", Header(1, 7, 9, {0x0F, 0xFF}), kStereo44, true, 4096, 4096},
        {"rate in kHz", Header(0, 12, 12, {44}), {44000, 2, 16, 4096, 4096}, true, 0, 4096},
        {"rate in Hz", Header(0, 12, 13, {0xAC, 0x44}), kStereo44, true, 0, 4096},
        {"rate in tens of Hz", Header(0, 12, 14, {0x11, 0x3A}), kStereo44, true, 0, 4096},
        {"reserved rate code", Header(0, 12, 15), kStereo44, false, 0, 0},
        {"another rate", Header(0, 12, 10), kStereo44, false, 0, 0},
        {"another channel count", Header(0, 12, 9, {}, 0), kStereo44, false, 0, 0},
        {"a block over the largest", Header(0, 12, 9), {44100, 2, 16, 1024, 1024}, false, 0, 0},
        {"cut short", {0xFF, 0xF8, 0xC9, 0x18}, kStereo44, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = ParseFlacFrameHeader(c.bytes.data(), c.bytes.size(), c.stream);
        ASSERT_EQ(header.has_value(), c.valid);
        if (!header) continue;
        EXPECT_EQ(header->firstSample, c.first);
        EXPECT_EQ(header->blockSize, c.size);
        // The parsed length counts the extra bytes and the CRC byte.
        EXPECT_EQ(header->bytes, c.bytes.size());
    }
    std::vector<std::uint8_t> badCrc = Header(0, 12, 9);
    // One flipped CRC bit must be enough on its own to reject an otherwise valid header.
    badCrc.back() ^= 1;
    EXPECT_FALSE(ParseFlacFrameHeader(badCrc.data(), badCrc.size(), kStereo44));
}

TEST(FlacFrameHeader, TheEndIsWhereTwoFramesMeet) {
    // Frames 5 and 6 with audio bytes between; a lone chance header after them claims frame 100.
    std::vector<std::uint8_t> tail(40, 0x11);
    for (const auto& h : {Header(5, 12, 9), Header(6, 3, 9)}) {
        tail.insert(tail.end(), h.begin(), h.end());
        tail.insert(tail.end(), 30, 0x22);
    }
    const std::vector<std::uint8_t> chance = Header(100, 12, 9);
    std::vector<std::uint8_t> withChance = tail;
    withChance.insert(withChance.end(), chance.begin(), chance.end());
    const FlacStreamBasics stream{44100, 2, 16, 1152, 4096};
    // Frame 6 starts at 6 * 4096 and holds 1152 samples (size code 3), so the end is 25728. The
    // chance header with no frame after it is not taken as the end.
    EXPECT_EQ(FindFlacStreamEnd(withChance.data(), withChance.size(), stream, SIZE_MAX), 6u * 4096 + 1152);
    // A lone header counts only where the stream is known to start.
    EXPECT_FALSE(FindFlacStreamEnd(chance.data(), chance.size(), stream, SIZE_MAX));
    // With 0 as the last argument the same lone header is accepted: its frame starts at 100 * 4096
    // and holds 4096 samples.
    EXPECT_EQ(FindFlacStreamEnd(chance.data(), chance.size(), stream, 0), 100u * 4096 + 4096);
}

}  // namespace
