/*
 * Builds test inputs: reads fixture files from the test data folder's mp3 directory, lists the
 * eighteen fixture names, and assembles ID3v2 tags, ID3v1 tags and MPEG frame headers byte by
 * byte. Each helper returns a new byte vector, and tests join these with Concat to wrap or forge
 * streams.
 */
#include "Mp3TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

Bytes ReadFixture(const std::string& name) {
    Bytes bytes = testsupport::ReadFile(std::filesystem::path(TOVREL_TEST_DATA) / "mp3" / name);
    // An empty read fails the calling test and names the fixture, but the empty bytes are still
    // returned.
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

std::vector<std::string> AllFixtureNames() {
    std::vector<std::string> names;
    // Versions, then layers, then modes give 3 x 3 x 2 = 18 names, such as "mpeg25_l3_stereo.mp3".
    for (const char* version : {"1", "2", "25"}) {
        for (const char* layer : {"1", "2", "3"}) {
            for (const char* mode : {"mono", "stereo"}) {
                names.push_back(std::string("mpeg") + version + "_l" + layer + "_" + mode + ".mp3");
            }
        }
    }
    return names;
}

Bytes Id3v2Tag(std::uint32_t bodySize, bool footer) {
    // The size goes into four 7-bit groups with the top bit clear. For example, 20000 is written
    // as 00 01 1C 20, because 20000 = 1*16384 + 28*128 + 32.
    Bytes tag = {'I',
                 'D',
                 '3',
                 3,
                 0,
                 static_cast<std::uint8_t>(footer ? 0x10 : 0),
                 static_cast<std::uint8_t>((bodySize >> 21) & 0x7F),
                 static_cast<std::uint8_t>((bodySize >> 14) & 0x7F),
                 static_cast<std::uint8_t>((bodySize >> 7) & 0x7F),
                 static_cast<std::uint8_t>(bodySize & 0x7F)};
    // The footer flag only adds ten zero bytes after the body, so Id3v2Tag(20000, true) is 20020
    // bytes long.
    tag.resize(tag.size() + bodySize + (footer ? 10 : 0), 0);
    return tag;
}

Bytes Id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, std::uint8_t genre) {
    // Fields that are left unset stay as spaces. put cuts each string to its field width, and
    // genre takes the final byte.
    Bytes tag(128, ' ');
    auto put = [&](std::size_t at, const std::string& s, std::size_t width) {
        for (std::size_t i = 0; i < s.size() && i < width; ++i) tag[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    put(0, "TAG", 3);
    put(3, title, 30);
    put(33, artist, 30);
    put(63, album, 30);
    put(93, year, 4);
    put(97, comment, 30);
    tag[127] = genre;
    return tag;
}

Bytes FrameHeaderBytes(int version, int layer, int bitrateIndex, int rateIndex, bool mono, bool padding) {
    // The version argument 1 maps to 3 and 2 maps to 2. Any other value, which callers pass as 3,
    // maps to 0.
    const std::uint32_t versionBits = version == 1 ? 3 : version == 2 ? 2 : 0;
    // Layer is stored as 4 - layer, bit 16 set means no CRC follows, and mono sets channel mode 3.
    // For example, version 1, layer 3, bitrate index 9 and rate index 0 in stereo give 0xFFFB9000.
    const std::uint32_t word = 0xFFE00000u | (versionBits << 19) | (std::uint32_t(4 - layer) << 17) |
                               (1u << 16) | (std::uint32_t(bitrateIndex) << 12) |
                               (std::uint32_t(rateIndex) << 10) | (padding ? 1u << 9 : 0u) |
                               (mono ? 3u << 6 : 0u);
    // The bytes come out most significant first, so the example above gives FF FB 90 00.
    return {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}
