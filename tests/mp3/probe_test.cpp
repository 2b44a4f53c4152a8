/*
 * Checks IsMp3File, which judges a file by no more than its first 4096 bytes. An ID3v2 marker, a
 * RIFF file of form RMP3, or a WAVE file with format tag 0x55 or 0x50 is enough. Otherwise two
 * consecutive frame headers that agree must be found. Missing, empty and three-byte files are
 * refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Mp3TestFiles.h"
#include "decoders/mp3/Mp3Probe.h"

namespace {

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

using testsupport::Le16;

// A RIFF header with zero sizes, then a fmt chunk whose first two bytes, little-endian, hold the
// format tag.
Bytes WaveWithFormatTag(unsigned tag) {
    return Concat({Text("RIFF"), Bytes(4, 0), Text("WAVEfmt "), Bytes(4, 0), Le16(tag), Bytes(30, 0)});
}

// A 417-byte MPEG-1 Layer III frame: header and zero bytes.
Bytes Frame417() { return Concat({{0xFF, 0xFB, 0x90, 0x00}, Bytes(413, 0)}); }

TEST(IsMp3File, AnswersFromTheFirst4096Bytes) {
    const Bytes frame = Frame417();
    struct ProbeCase {
        const char* name;
        Bytes file;
        bool mp3;
    };
    // A header right at the end of the data does not count as a second frame: 417 + 4 bytes are
    // refused, while 834 + 1 pass. A pair starting at 4000 fails because its second header lies
    // past 4096. A second header with another sample rate breaks the pair.
    const ProbeCase cases[] = {
        {"empty", {}, false},
        {"three bytes", Text("ID3"), false},
        {"ID3 tag without frames", Concat({Text("ID3"), Bytes(1, 3)}), true},
        {"RIFF RMP3", Concat({Text("RIFF"), Bytes(4, 0), Text("RMP3")}), true},
        {"WAVE format 0x55", WaveWithFormatTag(0x55), true},
        {"WAVE format 0x50", WaveWithFormatTag(0x50), true},
        {"WAVE format PCM", WaveWithFormatTag(1), false},
        {"WAVE cut before the format tag", Concat({Text("RIFF"), Bytes(4, 0), Text("WAVEfmt "), Bytes(5, 0)}),
         false},
        {"RIFF of another form", Concat({Text("RIFF"), Bytes(4, 0), Text("AVI "), frame, frame}), false},
        {"two frames", Concat({frame, frame, Bytes(1, 0)}), true},
        {"two frames, second header at the very end", Concat({frame, {0xFF, 0xFB, 0x90, 0x00}}), false},
        {"one frame", Concat({frame, Bytes(100, 0)}), false},
        {"frames after junk", Concat({Bytes(1000, 0x20), frame, frame, Bytes(8, 0)}), true},
        {"frames only past 4096 bytes", Concat({Bytes(4000, 0), frame, frame}), false},
        {"second frame of another rate", Concat({frame, FrameHeaderBytes(1, 3, 9, 1, false), Bytes(400, 0)}),
         false},
        {"all 0xFF", Bytes(4096, 0xFF), false},
    };
    TempDevice device;
    for (const ProbeCase& c : cases) {
        EXPECT_EQ(IsMp3File(device.Write("p.bin", c.file).c_str()), c.mp3) << c.name;
    }
    EXPECT_FALSE(IsMp3File(device.Device("missing.mp3").c_str()));
}

}  // namespace
