// ID3v2 tags: tags written by Debian's taggers in every version and text encoding they offer,
// tags built byte by byte for what the taggers never write (2.2, unsynchronisation, extended
// headers, skipped frames) and tags whose sizes lie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Mp3TestFiles.h"
#include "decoders/mp3/Id3v2.h"
#include "engine/PlayerEngine.h"
#include "platform/text.h"

namespace {

// Runs a tagger on a copy of an MP3 fixture and returns the copy's device path.
std::u16string Tagged(const TempDevice& device, const std::string& name, const std::string& command) {
    // The fixture is copied first so the tagger edits only the temporary copy. The tagger gets the
    // copy's host path, while the returned device path is what the reader opens.
    const std::u16string path = device.Write(name, ReadFixture("mpeg1_l3_mono.mp3"));
    // The tagger's output is discarded; only its exit status is checked.
    const std::string line = command + " '" + device.Host(name).string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return path;
}

// The fields a test expects after reading tags: four texts, the year, and the genre as a number,
// where -1 means no genre was read.
struct Expected {
    std::u16string title, artist, album, comment;
    std::int32_t year, genre;
};

void ExpectTrack(const TrackInfo& info, const Expected& e) {
    EXPECT_EQ(std::u16string(info.title), e.title);
    EXPECT_EQ(std::u16string(info.artist), e.artist);
    EXPECT_EQ(std::u16string(info.album), e.album);
    EXPECT_EQ(std::u16string(info.comment), e.comment);
    EXPECT_EQ(info.year, e.year);
    EXPECT_EQ(info.genre, e.genre);
}

TEST(Id3v2, ReadsTagsTheTaggersWrite) {
    struct ToolCase {
        const char* name;
        std::string command;
        Expected expected;
    };
    const std::string eyed3 =
        "eyeD3 --no-color --quiet -t 'Tïtle 😀' -a 'Ärtist' -A Album --recording-date 2004 "
        "-G Pop -c 'A comment'";
    // Genre words map to numbers: Rock is 17, Pop 13, hard rock 79, and words with no entry 255. A
    // date such as 2001-05-02 gives the year 2001. The last case, which writes no year, expects
    // year 0.
    const ToolCase cases[] = {
        {"id3v2: 2.3, Latin-1, numeric genre",
         "id3v2 -2 -t 'Title \xC3\x84' -a Artist -A Album -y 1999 -g 13 -c Comm",
         {u"Title \u00C4", u"Artist", u"Album", u"Comm", 1999, 13}},
        {"eyeD3: 2.3, Latin-1",
         "eyeD3 --no-color --quiet --to-v2.3 --encoding latin1 -t 'Tïtle' -a 'Ärtist' -A Album "
         "--recording-date 1987 -G "
         "Rock "
         "-c 'A comment'",
         {u"T\u00EFtle", u"\u00C4rtist", u"Album", u"A comment", 1987, 17}},
        {"eyeD3: 2.3, UTF-16",
         eyed3 + " --to-v2.3 --encoding utf16",
         {u"T\u00EFtle \U0001F600", u"\u00C4rtist", u"Album", u"A comment", 2004, 13}},
        {"eyeD3: 2.4, UTF-16",
         eyed3 + " --to-v2.4 --encoding utf16",
         {u"T\u00EFtle \U0001F600", u"\u00C4rtist", u"Album", u"A comment", 2004, 13}},
        {"eyeD3: 2.4, UTF-16BE",
         eyed3 + " --to-v2.4 --encoding utf16-be",
         {u"T\u00EFtle \U0001F600", u"\u00C4rtist", u"Album", u"A comment", 2004, 13}},
        {"eyeD3: 2.4, UTF-8",
         eyed3 + " --to-v2.4 --encoding utf8",
         {u"T\u00EFtle \U0001F600", u"\u00C4rtist", u"Album", u"A comment", 2004, 13}},
        {"eyeD3: 2.4, release year only",
         "eyeD3 --no-color --quiet --to-v2.4 -t T -Y 1971",
         {u"T", u"", u"", u"", 1971, -1}},
        {"mid3v2: 2.4, UTF-8, genre in words",
         "mid3v2 -t 'Tïtle' -a Art -A Alb -y 2001-05-02 -g 'hard rock' --COMM cmt",
         {u"T\u00EFtle", u"Art", u"Alb", u"cmt", 2001, 79}},
        {"mid3v2: unknown genre words", "mid3v2 -t T -g 'Space Polka'", {u"T", u"", u"", u"", 0, 255}},
    };
    TempDevice device;
    int n = 0;
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = Tagged(device, "t" + std::to_string(n++) + ".mp3", c.command);
        TrackInfo info;
        // Reads through the player engine's static entry point rather than ReadMp3Tags directly.
        EXPECT_TRUE(PlayerEngine::ReadFileTrackInfo(path.c_str(), info));
        ExpectTrack(info, c.expected);
    }
}

TEST(Id3v2, WinsOverId3v1FieldByField) {
    TempDevice device;
    // id3v2 writes both tags; mid3v2 then rewrites the ID3v2 tag with a title only and leaves
    // ID3v1 alone.
    const std::u16string path =
        Tagged(device, "both.mp3", "id3v2 -1 -t V1title -a V1artist -A V1album -y 1990 -g 8 -c V1c");
    const std::string host = device.Host("both.mp3").string();
    // The second tagger run works on the same host file and replaces only its ID3v2 tag.
    ASSERT_EQ(std::system(("mid3v2 -t 'Second title' -y 2011 '" + host + "' >/dev/null 2>&1").c_str()), 0);
    TrackInfo info;
    ASSERT_TRUE(ReadMp3Tags(path.c_str(), info));
    // Title and year come from the ID3v2 tag. Artist, album, comment and genre are absent there,
    // so they come from ID3v1.
    ExpectTrack(info, {u"Second title", u"V1artist", u"V1album", u"V1c", 2011, 8});
}

TEST(Id3v2, LongTextsAreCutWithoutSplittingASurrogatePair) {
    TempDevice device;
    // 254 letters and an emoji: the pair would take units 255 and 256, so the title ends at 254.
    const std::string letters(254, 'x');
    const std::u16string path =
        Tagged(device, "long.mp3", "mid3v2 -t '" + letters + "😀tail' -a '" + letters + "ab😀'");
    TrackInfo info;
    ASSERT_TRUE(ReadMp3Tags(path.c_str(), info));
    const std::u16string x254(254, u'x');
    EXPECT_EQ(std::u16string(info.title), x254);
    // The artist has 254 letters, then a and b. The field keeps 255 units, so it ends after a and
    // the emoji is never reached.
    EXPECT_EQ(std::u16string(info.artist), x254 + u"a");
}

// ---- tags built byte by byte ----

Bytes Be32(std::uint32_t v) {
    // A big-endian 32-bit value, the size form that ID3v2.3 frames use.
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// Seven bits per byte with the high bit always clear: 300 = 2 × 128 + 44 becomes 0, 0, 2, 44.
// Values wider than 28 bits lose their top bits.
Bytes Syncsafe(std::uint32_t v) {
    return {static_cast<std::uint8_t>((v >> 21) & 0x7F), static_cast<std::uint8_t>((v >> 14) & 0x7F),
            static_cast<std::uint8_t>((v >> 7) & 0x7F), static_cast<std::uint8_t>(v & 0x7F)};
}
Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The ten-byte tag header: the marker, the major version, revision 0, the flags, and the body
// size, which does not count these ten bytes.
Bytes Header(int major, std::uint8_t flags, std::uint32_t bodySize) {
    return Concat({Str("ID3"), Bytes{static_cast<std::uint8_t>(major), 0, flags}, Syncsafe(bodySize)});
}
// A 2.2 frame: a three-letter id and a three-byte big-endian size, with no flag bytes.
Bytes Frame22(const std::string& id, const Bytes& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    return Concat({Str(id),
                   Bytes{static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                         static_cast<std::uint8_t>(n)},
                   data});
}
// A 2.3 frame: a four-letter id, a plain 32-bit size, then two flag bytes, of which only the
// second is set.
Bytes Frame23(const std::string& id, const Bytes& data, std::uint8_t flags = 0) {
    return Concat({Str(id), Be32(static_cast<std::uint32_t>(data.size())), Bytes{0, flags}, data});
}
// A 2.4 frame differs from a 2.3 one only in its syncsafe size.
Bytes Frame24(const std::string& id, const Bytes& data, std::uint8_t flags = 0) {
    return Concat({Str(id), Syncsafe(static_cast<std::uint32_t>(data.size())), Bytes{0, flags}, data});
}
// Encoding byte 0, then the text, with no terminator.
Bytes Latin1(const std::string& s) { return Concat({Bytes{0}, Str(s)}); }
Bytes Tag(int major, std::uint8_t flags, const Bytes& body) {
    return Concat({Header(major, flags, static_cast<std::uint32_t>(body.size())), body});
}
// Every 0xFF is followed by a 0x00, as an unsynchronising writer does.
Bytes Unsynchronise(const Bytes& in) {
    Bytes out;
    for (std::uint8_t b : in) {
        out.push_back(b);
        if (b == 0xFF) out.push_back(0);
    }
    return out;
}

TEST(Id3v2, ReadsWhatTheTaggersNeverWrite) {
    // UTF-16 "ÿÿ" with a byte-order mark: its bytes hold 0xFF runs that unsynchronisation breaks.
    const Bytes ffTitle = {1, 0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0x00, 0, 0};
    // The title's 0xFF bytes make it the frame that unsynchronisation changes; the artist frame
    // shows the walk goes on past it.
    const Bytes v23Frames = Concat({Frame23("TIT2", ffTitle), Frame23("TPE1", Latin1("Band"))});
    // A 2.3 extended header: its 32-bit size of 6, which does not count the size field, then six
    // zero bytes.
    const Bytes ext23 = Concat({Be32(6), Bytes{0, 0, 0, 0, 0, 0}});
    // One built tag, with the title, artist and genre expected. The album is always expected
    // empty, and a genre of -1 means no genre frame was read.
    struct BuiltCase {
        const char* name;
        Bytes tag;
        std::u16string title, artist;
        std::int32_t genre;
    };
    // The frame flag bytes select the cases. In 2.3, 0x80 marks compression with a 32-bit size
    // ahead of the data, 0x40 marks encryption with a method byte, and 0x20 marks grouping with a
    // group byte that the reader skips. In 2.4, 0x40 is grouping and 0x03 is unsynchronisation
    // plus a syncsafe data length, here 9, the title's length before unsynchronising. The 2.4
    // extended header's size of 6 counts its own four bytes, followed by a flag-byte count of 1
    // and a zero flag byte.
    const BuiltCase cases[] = {
        {"2.2 frames",
         Tag(2, 0,
             Concat({Frame22("TT2", Latin1("Old")), Frame22("TP1", Latin1("Band")),
                     Frame22("TCO", Latin1("(8)Jazz"))})),
         u"Old", u"Band", 8},
        {"2.3 unsynchronised as a whole", Tag(3, 0x80, Unsynchronise(v23Frames)), u"\u00FF\u00FF", u"Band",
         -1},
        {"2.3 extended header", Tag(3, 0x40, Concat({ext23, v23Frames})), u"\u00FF\u00FF", u"Band", -1},
        {"2.3 compressed and encrypted frames skipped",
         Tag(3, 0,
             Concat({Frame23("TIT2", Concat({Be32(3), Latin1("zz")}), 0x80),
                     Frame23("TPE1", Concat({Bytes{1}, Latin1("zz")}), 0x40),
                     Frame23("TPE1", Latin1("Next"))})),
         u"", u"Next", -1},
        {"2.3 grouped frame", Tag(3, 0, Frame23("TIT2", Concat({Bytes{7}, Latin1("Grouped")}), 0x20)),
         u"Grouped", u"", -1},
        {"2.4 frame unsynchronised, with its data length",
         Tag(4, 0, Frame24("TIT2", Concat({Syncsafe(9), Unsynchronise(ffTitle)}), 0x03)), u"\u00FF\u00FF",
         u"", -1},
        {"2.4 tag flagged unsynchronised", Tag(4, 0x80, Frame24("TIT2", Unsynchronise(ffTitle))),
         u"\u00FF\u00FF", u"", -1},
        {"2.4 extended header and grouping",
         Tag(4, 0x40,
             Concat({Syncsafe(6), Bytes{1, 0}, Frame24("TIT2", Concat({Bytes{1}, Latin1("G")}), 0x40),
                     Frame24("TCON", Concat({Bytes{3}, Str("RX"), Bytes{0}, Str("13")}))})),
         u"G", u"", 255},
        {"2.4 with a plain frame size",
         Tag(4, 0,
             Concat({Frame23("TIT2", Latin1(std::string(300, 'p'))), Frame24("TPE1", Latin1("After"))})),
         std::u16string(255, u'p'), u"After", -1},
        {"2.4 text with several values",
         Tag(4, 0, Frame24("TPE1", Concat({Latin1("One"), Bytes{0}, Str("Two")}))), u"", u"One", -1},
        {"padding ends the frames", Tag(3, 0, Concat({Bytes(20, 0), Frame23("TIT2", Latin1("Hidden"))})), u"",
         u"", -1},
        {"empty title is no title", Tag(3, 0, Frame23("TIT2", Latin1(""))), u"", u"", -1},
        {"unknown text encoding", Tag(3, 0, Frame23("TIT2", Concat({Bytes{9}, Str("x")}))), u"", u"", -1},
    };
    TempDevice device;
    const Bytes audio = ReadFixture("mpeg1_l3_mono.mp3");
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag sits ahead of real audio, so each case reads as an MP3 file. The 255 letters
        // expected in the plain-size case show that the frame's 301 bytes were read whole; taken
        // as syncsafe, its size bytes 00 00 01 2D would give only 173.
        const std::u16string path = device.Write("b.mp3", Concat({c.tag, audio}));
        TrackInfo info;
        // Every built tag reads successfully, even one whose only frames are skipped, empty or
        // hidden behind padding.
        EXPECT_TRUE(ReadMp3Tags(path.c_str(), info));
        EXPECT_EQ(std::u16string(info.title), c.title);
        EXPECT_EQ(std::u16string(info.artist), c.artist);
        EXPECT_EQ(std::u16string(info.album), std::u16string());
        // In the 2.4 genre case only the first value, RX, is taken, and it names no genre, so the
        // result is 255.
        EXPECT_EQ(info.genre, c.genre);
    }
}

TEST(Id3v2, SizesThatLieAreReadOnlyInsideTheTagAndTheFile) {
    // A 2.3 title frame: 10 header bytes and 7 data bytes, 17 in all.
    const Bytes title = Frame23("TIT2", Latin1("Inside"));
    const Bytes artist = Frame23("TPE1", Latin1("Beyond"));
    struct LyingCase {
        const char* name;
        Bytes file;
        bool found;
        std::u16string title, artist;
    };
    // Declared sizes stay bounded by the file and the tag. A tag size of 0x0FFFFFFF is the largest
    // syncsafe value. The frame size near 2^31 is cut to the tag's end at offset 50, leaving 30
    // data bytes, so the text is Cut followed by zeros, which end it. Version 5, a 2.2 tag flagged
    // compressed, and a size byte with its high bit set each make the tag unreadable.
    const LyingCase cases[] = {
        // The declared tag runs past the file: what the file holds is still read.
        {"tag longer than the file", Concat({Header(3, 0, 0x0FFFFFFF), title, artist}), true, u"Inside",
         u"Beyond"},
        // The artist frame lies beyond the declared end and is not part of the tag.
        {"frame after the tag's end",
         Concat({Header(3, 0, static_cast<std::uint32_t>(title.size())), title, artist}), true, u"Inside",
         u""},
        // A frame that claims more than the tag holds is read to the tag's end and ends the walk.
        {"frame longer than the tag",
         Concat({Header(3, 0, 40), Str("TIT2"), Be32(0x7FFFFFF0), Bytes{0, 0}, Latin1("Cut"), Bytes(40, 0)}),
         true, u"Cut", u""},
        {"extended header beyond the tag", Concat({Header(3, 0x40, 20), Be32(0xFFFFFFF0), Bytes(16, 0)}),
         true, u"", u""},
        {"header only", Header(4, 0, 100), true, u"", u""},
        {"cut inside the header", Bytes{'I', 'D', '3', 3, 0}, false, u"", u""},
        {"2.2 marked compressed", Tag(2, 0x40, Frame22("TT2", Latin1("Old"))), false, u"", u""},
        {"version 5", Concat({Header(5, 0, title.size()), title}), false, u"", u""},
        {"size with a high bit", Concat({Str("ID3"), Bytes{3, 0, 0, 0, 0, 0x80, 0}, title}), false, u"", u""},
    };
    TempDevice device;
    for (const LyingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = device.Write("lie.mp3", c.file);
        Id3v2Fields fields;
        // The result reports whether the tag was accepted; a header with no frames still counts as
        // found.
        EXPECT_EQ(ReadId3v2(path.c_str(), fields), c.found);
        EXPECT_EQ(fields.title, c.title);
        EXPECT_EQ(fields.artist, c.artist);
    }
}

TEST(Id3v2, TextAndGenreForms) {
    // One text case: the encoding byte, the raw bytes, the expected text, and how many bytes the
    // decoder reports as used, terminator included.
    struct TextCase {
        std::uint8_t encoding;
        Bytes bytes;
        std::u16string text;
        std::size_t used;
    };
    // The used count includes the terminator: a, 0xE9 and the 0 give 3 and leave z unread. With no
    // terminator every byte is used, so the odd five-byte case uses all 5, its last lone byte too.
    // Encoding 1 takes its byte order from the mark, where FE FF means big-endian. Invalid UTF-8
    // and an unpaired surrogate each become U+FFFD.
    const TextCase texts[] = {
        {0, {'a', 0xE9, 0, 'z'}, u"a\u00E9", 3},
        {3, {0xC3, 0xA9, 0xFF, 'b'}, u"\u00E9\uFFFDb", 4},
        {1, {0xFE, 0xFF, 0, 'A', 0xD8, 0x3D, 0xDE, 0, 0, 0}, u"A\U0001F600", 10},
        {1, {'A', 0, 'B', 0}, u"AB", 4},                 // no byte-order mark: little-endian
        {2, {0xD8, 0x3D, 0, 'x', 0, 0}, u"\uFFFDx", 6},  // a lone high surrogate
        {2, {0, 'a', 0, 'b', 0}, u"ab", 5},              // odd length, no terminator
    };
    for (const TextCase& c : texts) {
        std::size_t used = 0;
        EXPECT_EQ(DecodeId3v2Text(c.encoding, c.bytes.data(), c.bytes.size(), &used), c.text);
        EXPECT_EQ(used, c.used);
    }
    // A number in parentheses wins over the text after it, and only the first of several counts. A
    // bare number reads as itself, and names match regardless of case. Numbers above 255, and text
    // starting with a doubled opening parenthesis, give 255. Empty text gives -1.
    const std::pair<std::u16string, std::int32_t> genres[] = {
        {u"(13)", 13}, {u"(17)Rock", 17},  {u"(4)(5)", 4},   {u"52", 52},
        {u"Pop", 13},  {u"hip-hop", 7},    {u"((Pop)", 255}, {u"(999)", 255},
        {u"256", 255}, {u"Synthpop", 147}, {u"", -1},
    };
    for (const auto& [text, number] : genres)
        EXPECT_EQ(ParseId3v2Genre(text), number) << text::Utf16ToUtf8(text);
}

}  // namespace

namespace {

TEST(TrackTitle, FileNameWithoutItsExtension) {
    // The extension is what follows the last dot of the final backslash-separated part. A name
    // that is only a dot and an extension keeps it whole, and a dot in a directory name is
    // ignored.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\\Music\\Song.mp3", u"Song"}, {u"\\Music\\a.b.ogg", u"a.b"},
        {u"\\Music\\.mp3", u".mp3"},     {u"\\Music\\no extension", u"no extension"},
        {u"plain.wav", u"plain"},        {u"\\dir.x\\name", u"name"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(FileTitle(path), title) << text::Utf16ToUtf8(path);

    TrackInfo info{};
    // A 300-letter file name is cut to the field's 255 units.
    FillMissingTitle(u"\\M\\" + std::u16string(300, u'n') + u".wav", info);
    EXPECT_EQ(std::u16string(info.title), std::u16string(255, u'n'));
    FillMissingTitle(u"\\M\\other.wav", info);  // a title is kept
    EXPECT_EQ(std::u16string(info.title), std::u16string(255, u'n'));
    // What the skin shows: the artist before the title when the tags give both.
    TrackInfo tagged{};
    // CopyTrackField fills a fixed field, and ShownTitle gives the title alone while the artist is
    // empty.
    CopyTrackField(u"Første sang — Übermäßig lang tittel", tagged.title);
    EXPECT_EQ(ShownTitle(tagged), u"Første sang — Übermäßig lang tittel");
    CopyTrackField(u"Bånd", tagged.artist);
    EXPECT_EQ(ShownTitle(tagged), u"Bånd - Første sang — Übermäßig lang tittel");
    // Clearing the title's first unit empties the shown title, even though the artist is still
    // set.
    tagged.title[0] = 0;
    EXPECT_EQ(ShownTitle(tagged), u"");
}

}  // namespace
