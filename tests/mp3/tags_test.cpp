/*
 * Tests the ID3v1 tag reader and the UTF-8 to UTF-16 converter. Each tag case appends a 128-byte
 * tag to 300 bytes of audio and writes the result to a temporary device. The tag is an all-empty
 * base tag with one field patched. The test then checks every field that ReadId3v1 fills into a
 * TrackInfo. A second table covers files without a readable tag: the reader must return false and
 * still leave the record cleared. The converter table checks decoding, surrogate pairs, where
 * conversion stops, and that nothing is written at or past the count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Mp3TestFiles.h"
#include "decoders/mp3/Id3v1.h"

namespace {

// Copies bytes into a copy of tag starting at offset at, with no bounds check, so at plus
// bytes.size() must stay within the tag. For example, at 3 with 30 letters fills bytes 3 to 32,
// which is the whole title field.
Bytes WithField(Bytes tag, std::size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), tag.begin() + static_cast<std::ptrdiff_t>(at));
    return tag;
}

// Gives the characters without their terminator, so a patch covers only the string's own bytes and
// the rest of the field keeps whatever the base tag holds.
Bytes Ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }

TEST(ReadId3v1, ReadsTheFieldsAsTheTagStoresThem) {
    // Placing audio before the tag means the reader has to find the tag at the end of the file,
    // not at offset 0.
    const Bytes audio(300, 0);
    // Every case starts from this tag, with empty text and genre 0, and patches one field, so the
    // other fields must come back empty or zero.
    const Bytes base = Id3v1Tag("", "", "", "", "", 0);
    struct TagCase {
        const char* name;
        Bytes tag;
        std::u16string title, artist, album, comment;
        std::int32_t year, genre;
    };
    // Field offsets used below: title 3, artist 33, album 63, year 93 (4 bytes), comment 97, genre
    // 127. Year traces: "19a9" gives 19, because digits are read until the first non-digit; " 199"
    // gives 199; four spaces give 0. In code page 1252, byte 0x80 maps to U+20AC. Genre byte 255
    // must come back as 255, not -1.
    const TagCase cases[] = {
        {"30 letters, no padding", WithField(base, 3, Ascii("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd")),
         u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", u"", u"", u"", 0, 0},
        {"space padding goes", Id3v1Tag("Song", "Band", "Record", "1997", "Nice", 17), u"Song", u"Band",
         u"Record", u"Nice", 1997, 17},
        {"zero padding ends the text", WithField(base, 3, Bytes{'A', 'b', 0, 'x', 'y'}), u"Ab", u"", u"", u"",
         0, 0},
        {"inner spaces stay", WithField(base, 33, Ascii("The  Band")), u"", u"The  Band", u"", u"", 0, 0},
        {"code page 1252", WithField(base, 63, Bytes{'C', 0xE9, 0x80, 0xFF}), u"", u"",
         u"C\u00E9\u20AC\u00FF", u"", 0, 0},
        {"year with a letter", WithField(base, 93, Ascii("19a9")), u"", u"", u"", u"", 19, 0},
        {"year of four spaces", WithField(base, 93, Ascii("    ")), u"", u"", u"", u"", 0, 0},
        {"year after a space", WithField(base, 93, Ascii(" 199")), u"", u"", u"", u"", 199, 0},
        {"track number ends the comment", WithField(base, 97, Bytes{'h', 'i', 0}), u"", u"", u"", u"hi", 0,
         0},
        {"genre is unsigned", WithField(base, 127, Bytes{255}), u"", u"", u"", u"", 0, 255},
    };
    // One device serves all cases; each Write reuses the name t.mp3, so every case replaces the
    // previous file.
    TempDevice device;
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes tag = c.tag;
        // Byte 125 set to zero and byte 126 set to 7 form a track number inside the comment field;
        // the expected comment "hi" shows the track byte is not read as comment text.
        if (std::string(c.name) == "track number ends the comment") {
            tag[125] = 0;
            tag[126] = 7;
        }
        TrackInfo info;
        // ASSERT ends the whole test at the first case whose tag is not found, since its field
        // checks would be meaningless.
        ASSERT_TRUE(ReadId3v1(device.Write("t.mp3", Concat({audio, tag})).c_str(), info));
        EXPECT_EQ(std::u16string(info.title), c.title);
        EXPECT_EQ(std::u16string(info.artist), c.artist);
        EXPECT_EQ(std::u16string(info.album), c.album);
        EXPECT_EQ(std::u16string(info.comment), c.comment);
        EXPECT_EQ(info.year, c.year);
        EXPECT_EQ(info.genre, c.genre);
    }
}

TEST(ReadId3v1, WithoutATagTheRecordIsCleared) {
    TempDevice device;
    const Bytes tag = Id3v1Tag("Song", "Band", "Record", "1997", "Nice", 17);
    struct Missing {
        const char* name;
        std::u16string path;
    };
    // Four ways to have no tag: 500 bytes of 'A' with no marker, an ID3v2 tag at the front only,
    // the first 127 bytes of a valid tag, and a path that was never written.
    const Missing cases[] = {
        {"no TAG", device.Write("a.mp3", Bytes(500, 0x41))},
        {"ID3v2 only", device.Write("b.mp3", Concat({Id3v2Tag(400), ReadFixture("mpeg1_l3_mono.mp3")}))},
        {"under 128 bytes", device.Write("c.mp3", Bytes(tag.begin(), tag.begin() + 127))},
        {"missing file", device.Device("none.mp3")},
    };
    for (const Missing& c : cases) {
        TrackInfo info;
        // Filling the record with 0x55 makes every field nonzero, so the checks prove the reader
        // clears it even when it returns false.
        std::memset(&info, 0x55, sizeof info);
        EXPECT_FALSE(ReadId3v1(c.path.c_str(), info)) << c.name;
        EXPECT_EQ(info.title[0], 0) << c.name;
        EXPECT_EQ(info.comment[0], 0) << c.name;
        EXPECT_EQ(info.year, 0) << c.name;
        // No tag gives genre -1, which stays distinct from genre 0, a value a real tag can hold.
        EXPECT_EQ(info.genre, -1) << c.name;
    }
}

TEST(Utf8ToWide, ConvertsUntilTheLimitOrAMalformedSequence) {
    struct Utf8Case {
        const char* name;
        const char* source;
        int count;
        std::u16string expected;
    };
    // count is the buffer size in units, terminator included, so at most count-1 units of text
    // fit. After "ab", a pair needs 2 units plus the terminator: count 4 stops at "ab", count 5
    // fits it. Lead 0xF8 traced as a three-byte lead: (8<<12)|(1<<6)|1 = 0x8041. The "63 of 64"
    // case keeps 63 of its 70 digits.
    const Utf8Case cases[] = {
        {"ASCII", "Title", 64, u"Title"},
        {"two-byte", "Caf\xC3\xA9", 64, u"Caf\u00E9"},
        {"three-byte", "\xE2\x82\xAC 5", 64, u"\u20AC 5"},
        {"four-byte becomes a surrogate pair",
         "a\xF0\x9F\x98\x80"
         "b",
         64, u"a\U0001F600b"},
        {"pair that does not fit stops", "ab\xF0\x9F\x98\x80", 4, u"ab"},
        {"pair that just fits", "ab\xF0\x9F\x98\x80", 5, u"ab\U0001F600"},
        {"overlong four-byte is one unit", "\xF0\x80\x81\x81", 64, u"A"},
        {"beyond U+10FFFF stops", "x\xF4\x90\x80\x80y", 64, u"x"},
        {"lead 0xF8 reads as three bytes", "\xF8\x81\x81z", 64, u"\u8041z"},
        {"lone continuation byte stops",
         "ab\x80"
         "cd",
         64, u"ab"},
        {"two-byte cut by the end", "ab\xC3", 64, u"ab"},
        {"three-byte cut by the end", "ab\xE2\x82", 64, u"ab"},
        {"four-byte cut by the end", "ab\xF0\x9F\x98", 64, u"ab"},
        {"count limits the characters", "abcdef", 4, u"abc"},
        {"count 1 holds only the terminator", "abc", 1, u""},
        {"63 of 64", "0123456789012345678901234567890123456789012345678901234567890123456789", 64,
         u"012345678901234567890123456789012345678901234567890123456789012"},
        {"empty", "", 8, u""},
    };
    for (const Utf8Case& c : cases) {
        // The buffer is larger than every count (the largest is 64), and the '#' fill shows any
        // write at out[count].
        WCHAR out[80];
        std::fill(std::begin(out), std::end(out), u'#');
        Utf8ToWide(c.source, out, c.count);
        EXPECT_EQ(std::u16string(out), c.expected) << c.name;
        EXPECT_EQ(out[c.count], u'#') << c.name << ": written past count";
    }
    WCHAR untouched = u'#';
    // With count 0 there is no room even for a terminator, so the single unit must stay as it was.
    Utf8ToWide("abc", &untouched, 0);
    EXPECT_EQ(untouched, u'#') << "count 0 writes nothing";
}

}  // namespace
