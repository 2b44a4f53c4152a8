// Names and paths beyond Latin-1 in the line-file form (UTF-8 lines), the guard on playlist
// names from the settings file, and the names a user may give a new playlist.
#include "PlaylistFixture.h"
#include "lists/LineFile.h"
#include "playlist/PlaylistCatalogue.h"
#include "playlist/PlaylistFile.h"

namespace playlist_test {
namespace {

constexpr const char16_t* kFolder = u"\\Player\\playlists\\";
// UTF-8 byte order mark; a line that starts with it is read as UTF-8.
const std::string kMark = "\xEF\xBB\xBF";

using WideNamesTest = PlaylistFixture;

TEST_F(WideNamesTest, LinesDecodeAsUtf8OnlyWhenMarkedOrValid) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string line;
        bool more;
    };
    // A marked line is read as UTF-8. An unmarked line is decoded as UTF-8 only when all of it is
    // valid; otherwise each byte becomes one unit, so "Caf\xE9" stays Latin-1. In a marked line
    // the first malformed or overlong sequence ends the text, yet the reader still moves past the
    // line break, so more stays true when a break follows. A character beyond the BMP needs a
    // surrogate pair. After 258 x only one of the 259 kept units is left, so the pair is dropped,
    // with the rest of the line, rather than split.
    const std::vector<Case> cases = {
        {"marked Cyrillic", kMark + "\xD0\xA0\xD0\xBE\xD0\xBA.pl\r\n", u"Рок.pl", true},
        {"unmarked UTF-8 from an editor", "\xE9\x9F\xB3\xE6\xA5\xBD.pl", u"音楽.pl", false},
        {"beyond the BMP", kMark + "\xF0\x9F\x8E\xB5", u"\U0001F3B5", false},
        {"marked, malformed sequence ends the text", kMark + "ab\xC3(cd\n", u"ab", true},
        {"marked, overlong form ends the text",
         kMark + "a\xC0\xAF"
                 "b",
         u"a", false},
        {"Latin-1 that is not UTF-8", "Caf\xE9\n", u"Caf\u00E9", true},
        {"the single-byte form of Latin-1", std::string("C\0a\0f\0\xE9", 7), u"Caf\u00E9", false},
        {"unmarked invalid UTF-8 stays bytes", "\xC3\x28", u"\u00C3(", false},
        {"plain ASCII", "a.pl\r\n", u"a.pl", true},
        {"a pair that does not fit cuts the line there", kMark + std::string(258, 'x') + "\xF0\x9F\x8E\xB5y",
         std::u16string(258, u'x'), false},
    };
    for (const Case& c : cases) {
        WriteFile(u"\\lines", c.bytes);
        HANDLE single =
            CreateFileW(u"\\lines", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE block =
            CreateFileW(u"\\lines", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(single, INVALID_HANDLE_VALUE);
        // The byte-by-byte reader and the block reader must agree on every row.
        linefile::LineReader reader(block);
        TextBuffer a = {};
        TextBuffer b = {};
        EXPECT_EQ(ReadTextLine(single, a), c.more) << c.name;
        EXPECT_EQ(reader.ReadLine(b), c.more) << c.name;
        EXPECT_EQ(std::u16string(a), c.line) << c.name;
        EXPECT_EQ(std::u16string(b), c.line) << c.name;
        CloseHandle(single);
        CloseHandle(block);
    }
}

TEST_F(WideNamesTest, WideLinesAreWrittenAsMarkedUtf8AndOthersKeepTheirBytes) {
    std::string bytes;
    // Text within Latin-1 is written in the single-byte form: its UTF-16LE bytes without the last
    // one.
    linefile::AppendField(bytes, u"Caf\u00E9");
    EXPECT_EQ(bytes, std::string("C\0a\0f\0\xE9", 7));
    bytes.clear();
    // U+010A would put a 0A byte inside the single-byte form; UTF-8 never does.
    linefile::AppendField(bytes, u"Ċ\u0416");
    EXPECT_EQ(bytes, kMark + "\xC4\x8A\xD0\x96");
    bytes.clear();
    // Latin-1 whose bytes spell UTF-8 would read back as U+00E9: it is marked too.
    linefile::AppendField(bytes, u"\u00C3\u00A9");
    EXPECT_EQ(bytes, kMark + "\xC3\x83\xC2\xA9");
}

TEST_F(WideNamesTest, SettingsAndPlaylistsRoundTripWideNames) {
    // The list includes both names that AppendField marks specially, so the write and the read
    // must agree on them too.
    for (const std::u16string name : {u"Рок.pl", u"音楽.pl", u"Café.pl", u"Ċ.pl", u"\u00C3\u00A9.pl"}) {
        text::Copy(settings->playlistName, kTextBufferSize, name);
        text::Copy(settings->skinName, kTextBufferSize, u"\u0416.xml");
        ASSERT_TRUE(WriteSettings(*settings));
        // A fresh Settings, so that a match cannot come from values left in the one that was
        // written.
        auto read = std::make_unique<Settings>();
        ASSERT_TRUE(ReadSettings(*read));
        EXPECT_EQ(std::u16string(read->playlistName), name);
        EXPECT_EQ(std::u16string(read->skinName), u"\u0416.xml");
    }

    auto playlist = std::make_unique<Playlist>();
    playlist->count = 3;
    playlist->current = 1;
    text::Copy(playlist->entries[0].path, kTextBufferSize, u"\\Музыка\\песня.mp3");
    text::Copy(playlist->entries[1].path, kTextBufferSize, u"\\a.mp3");
    text::Copy(playlist->entries[2].path, kTextBufferSize, u"\\音楽\\曲.mp3");
    ASSERT_TRUE(WritePlaylistTo(*playlist, u"\\Player\\playlists\\wide.pl"));
    auto read = std::make_unique<Playlist>();
    // Wide paths survive a playlist write and read, along with the count and the current index.
    ASSERT_TRUE(ReadPlaylist(*read, u"\\Player\\playlists\\wide.pl"));
    ASSERT_EQ(read->count, 3);
    EXPECT_EQ(read->current, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::u16string(read->entries[std::size_t(i)].path),
                  std::u16string(playlist->entries[std::size_t(i)].path));
    }
    EXPECT_TRUE(boxes.empty());
}

// A settings file naming a playlist outside the folder falls back to the default playlist, as a
// missing settings file does; nothing outside the folder is read or written.
TEST_F(WideNamesTest, LoadByNameFallsBackToTheDefaultForNamesOutsideTheFolder) {
    WriteFile(u"\\notes.txt", "mine");
    WriteFile(u"\\Player\\playlists\\default.pl", "0\r\n\\a.mp3\r\n\\b.mp3");

    // Parent references with either separator, a bare "..", and even a subfolder of the playlists
    // folder are all refused. Each one falls back to default.pl, which holds two entries.
    for (const char16_t* name : {u"..\\..\\notes.txt", u"../../notes.txt", u"..", u"sub\\x.pl"}) {
        text::Copy(settings->playlistName, kTextBufferSize, std::u16string_view(name));
        EXPECT_TRUE(LoadPlaylistByName(*settings, kFolder, settings->playlistName))
            << text::Utf16ToUtf8(name);
        EXPECT_EQ(std::u16string(settings->playlistName), u"default.pl");
        EXPECT_EQ(std::u16string(settings->playlist.filePath), u"\\Player\\playlists\\default.pl");
        EXPECT_EQ(settings->playlist.count, 2);
        // Moving up saves the playlist, so this checks that the save goes to default.pl and not to
        // the named path; the listings below show that no other file appeared.
        EXPECT_TRUE(MoveCurrentUp(settings->playlist));
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadFile(u"\\notes.txt"), "mine");
    EXPECT_EQ(Listing(u"\\"), (std::vector<std::string>{"Player", "notes.txt"}));
    EXPECT_EQ(Listing(u"\\Player\\playlists"), std::vector<std::string>{"default.pl"});
}

TEST_F(WideNamesTest, UsablePlaylistNames) {
    // Refused: an empty name, path separators, characters reserved in file names, control
    // characters such as tab and DEL, names made only of dots and spaces, and anything longer than
    // 255 units.
    const std::vector<std::pair<std::u16string, bool>> cases = {
        {u"Rock", true},
        {u"Рок", true},
        {u"音楽", true},
        {u"my list.v2", true},
        {u"", false},
        {u"a\\b", false},
        {u"a/b", false},
        {u"a:b", false},
        {u"a*", false},
        {u"a?", false},
        {u"say \"hi\"", false},
        {u"<a>", false},
        {u"a|b", false},
        {u"tab\there", false},
        {u"\x7F", false},
        {u"...", false},
        {u"  ", false},
        {u". .", false},
        {std::u16string(255, u'x'), true},
        {std::u16string(256, u'x'), false},
    };
    for (const auto& [name, usable] : cases) {
        EXPECT_EQ(IsUsablePlaylistName(name), usable) << text::Utf16ToUtf8(name);
    }
}

}  // namespace
}  // namespace playlist_test
