// Playlists of other players: the parse of M3U, extended M3U, M3U8 and PLS text, the M3U8
// writer, and the songs gathered from playlists, folders, paths and file:// URIs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDevice.h"
#include "lists/ForeignPlaylist.h"
#include "lists/SongGathering.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using foreign::Entry;
using foreign::Format;

// Takes just the locations, so whole lists compare with one check.
std::vector<std::string> Locations(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.location);
    return out;
}

TEST(ForeignPlaylistParse, ReadsEachFormat) {
    struct Case {
        const char* name;
        Format format;
        std::string bytes;
        std::vector<std::string> locations;
        std::vector<std::string> titles;
    };
    // The EXTINF title is everything after the first comma, and #EXTVLCOPT is skipped. A last line
    // without an end is kept, and the byte-order mark is dropped. Windows-1252 byte 0xE9 comes
    // back as UTF-8 C3 A9. PLS keys ignore case (file1), entries follow their numbers rather than
    // the file's order, and Title2 goes to entry 2.
    const std::vector<Case> cases = {
        {"plain m3u, blank lines and comments",
         Format::M3u,
         "a.mp3\n\n# comment\n/x/b.ogg\n",
         {"a.mp3", "/x/b.ogg"},
         {"", ""}},
        {"extended m3u with titles holding commas, CR LF",
         Format::M3u,
         "#EXTM3U\r\n#EXTINF:123,Artist - One, "
         "Two\r\nsub/a.mp3\r\n#EXTINF:5,Next\r\n#EXTVLCOPT:x\r\nb.wav\r\nc.mp3",
         {"sub/a.mp3", "b.wav", "c.mp3"},
         {"Artist - One, Two", "Next", ""}},
        {"m3u8 with a byte-order mark",
         Format::M3u8,
         "\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,Caf\xC3\xA9\ncaf\xC3\xA9.mp3\n",
         {"caf\xC3\xA9.mp3"},
         {"Caf\xC3\xA9"}},
        {"m3u in Windows-1252", Format::M3u, "caf\xE9.mp3\n", {"caf\xC3\xA9.mp3"}, {""}},
        {"m3u with lone CR line ends",
         Format::M3u,
         "#EXTM3U\r#EXTINF:1,One\ra.mp3\rb.ogg",
         {"a.mp3", "b.ogg"},
         {"One", ""}},
        {"pls in its numbers' order, titles kept",
         Format::Pls,
         "[playlist]\nFile2=b.mp3\nTitle2=Bee\nfile1=a.mp3\nNumberOfEntries=2\nVersion=2\n",
         {"a.mp3", "b.mp3"},
         {"", "Bee"}},
        {"empty m3u", Format::M3u, "", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries;
        std::string error;
        ASSERT_TRUE(foreign::Parse(c.bytes, c.format, entries, error)) << c.name << ": " << error;
        EXPECT_EQ(Locations(entries), c.locations) << c.name;
        // Titles are compared only as far as both lists reach; the location check already pins the
        // count.
        for (std::size_t i = 0; i < entries.size() && i < c.titles.size(); ++i) {
            EXPECT_EQ(entries[i].title, c.titles[i]) << c.name;
        }
    }
}

TEST(ForeignPlaylistParse, RefusesMalformedFilesWhole) {
    struct Case {
        const char* name;
        Format format;
        std::string bytes;
    };
    // Every case must fail whole: no entries and a non-empty error. The NUL case passes length 13
    // so the literal is not cut at the zero byte.
    const std::vector<Case> cases = {
        {"NUL byte", Format::M3u, std::string("a.mp3\n\0b.mp3\n", 13)},
        {"m3u8 not UTF-8", Format::M3u8, "a.mp3\ncaf\xE9.mp3\n"},
        {"pls without its section", Format::Pls, "File1=a.mp3\n"},
        {"pls entry number not a number", Format::Pls, "[playlist]\nFile1=a.mp3\nFileX=b.mp3\n"},
        {"pls entry number zero", Format::Pls, "[playlist]\nFile0=a.mp3\n"},
        {"pls entry number huge", Format::Pls, "[playlist]\nFile1=a.mp3\nFile99999999999999999999=b\n"},
        {"not a pls at all", Format::Pls, "\x89PNG\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries;
        std::string error;
        EXPECT_FALSE(foreign::Parse(c.bytes, c.format, entries, error)) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ForeignPlaylistParse, WrittenM3u8ReadsBackTheSameEntries) {
    const std::vector<Entry> entries = {
        {"/music/a.mp3", "A, with comma"}, {"/music/caf\xC3\xA9 b.ogg", ""}, {"/m/#hash.wav", "Line\nbreak"}};
    const std::string text = foreign::WriteM3u8(entries);
    // rfind starting at 0 checks the text begins with the header.
    EXPECT_EQ(text.rfind("#EXTM3U\n", 0), 0u);
    std::vector<Entry> back;
    std::string error;
    ASSERT_TRUE(foreign::Parse(text, Format::M3u8, back, error)) << error;
    // A location starting with '#' would be read as a comment: the writer only writes absolute paths.
    EXPECT_EQ(Locations(back), Locations(entries));
    EXPECT_EQ(back[0].title, "A, with comma");
    // On the way back, a newline in a title becomes a space; a comma survives because the title is
    // read from after the first comma.
    EXPECT_EQ(back[2].title, "Line break");
}

TEST(ForeignPlaylistName, KnowsTheFormatsByName) {
    Format f{};
    EXPECT_TRUE(foreign::FormatOfName("x.M3U", f));
    EXPECT_EQ(f, Format::M3u);
    EXPECT_TRUE(foreign::FormatOfName("x.m3u8", f));
    EXPECT_EQ(f, Format::M3u8);
    EXPECT_TRUE(foreign::FormatOfName("x.Pls", f));
    EXPECT_EQ(f, Format::Pls);
    // The player's own .pl is not foreign, and "m3u" without a dot is not a name of any format.
    EXPECT_FALSE(foreign::IsForeignPlaylistName("x.pl"));
    EXPECT_FALSE(foreign::IsForeignPlaylistName("m3u"));
}

class SongGathering : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree holds a hidden folder, a dot file, a playlist, a text file and an upper-case
        // Z.MP3, so every filter is exercised.
        for (const char* name : {"Music/a.mp3", "Music/b.ogg", "Music/sub/c.wav", "Music/notes.txt",
                                 "Music/.hidden/d.mp3", "Music/.e.mp3", "Music/list.m3u", "Music/Z.MP3"}) {
            Touch(device_.Root() / name);
        }
        // The outside file sits in the system temp folder, outside the device root, with the
        // process id in its name.
        outside_ = fs::temp_directory_path() / ("tovrel-outside-" + std::to_string(::getpid()) + ".mp3");
        Touch(outside_);
    }
    void TearDown() override { fs::remove(outside_); }

    static void Touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    void WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(device_.Root() / name, std::ios::binary) << text;
    }
    // Z.MP3 counts as playable in the folder walk, so MatchPattern matches these patterns in any
    // case.
    static bool Playable(std::u16string_view name) {
        for (const char16_t* pattern : {u"*.mp3", u"*.ogg", u"*.wav"}) {
            if (files::MatchPattern(pattern, name)) return true;
        }
        return false;
    }
    foreign::Gathered Gather(const std::vector<std::string>& locations) const {
        // Relative locations are resolved against the device root.
        return foreign::GatherSongs(locations, device_.Root(), Playable);
    }

    testsupport::TempDevice device_{"foreign"};
    fs::path outside_;
};

TEST_F(SongGathering, M3uKeepsExactlyTheGoodEntries) {
    const std::string absolute = (device_.Root() / "Music/b.ogg").string();
    fs::create_directories(device_.Root() / "Lists");
    WriteText("Lists/mix.m3u", "#EXTM3U\n#EXTINF:1,A\n../Music/a.mp3\n" + absolute +
                                   "\nmissing.mp3\nhttp://example.com/stream.mp3\n" + outside_.string() +
                                   "\n../Music/notes.txt\nfile://" +
                                   (device_.Root() / "Music/sub/c.wav").string() +
                                   "\n../Music/sub\n../Music/list.m3u\n");
    const foreign::Gathered g = Gather({"Lists/mix.m3u"});
    // Songs come back as device paths with backslashes, in playlist order.
    EXPECT_EQ(g.songs,
              (std::vector<std::u16string>{u"\\Music\\a.mp3", u"\\Music\\b.ogg", u"\\Music\\sub\\c.wav"}));
    ASSERT_EQ(g.problems.size(), 6u);
    const char* why[] = {"no such file", "not a local file", "outside the device root",
                         "not a kind",   "a folder",         "a playlist inside a playlist"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NE(g.problems[i].find(why[i]), std::string::npos) << g.problems[i];
    }
}

TEST_F(SongGathering, FoldersAreWalkedSortedWithoutDotEntries) {
    const foreign::Gathered g = Gather({"Music"});
    // Sorted by path (bytes), every depth; no hidden entries, no playlists or other files, no problems.
    EXPECT_EQ(g.songs, (std::vector<std::u16string>{u"\\Music\\Z.MP3", u"\\Music\\a.mp3", u"\\Music\\b.ogg",
                                                    u"\\Music\\sub\\c.wav"}));
    EXPECT_TRUE(g.problems.empty());
}

TEST_F(SongGathering, NamedFilesAndUrisInOrder) {
    // The test expects the percent-escape to resolve, giving \Music\sub\c.wav.
    const std::string uri = "file://" + (device_.Root() / "Music").string() + "/sub/%63.wav";
    const foreign::Gathered g =
        Gather({"Music/b.ogg", uri, "Music/notes.txt", "nothing.mp3", "https://x/y.mp3", "file://other/x.mp3",
                "file:///bad%zz.mp3", (device_.Root() / "Music/a.mp3").string()});
    EXPECT_EQ(g.songs,
              (std::vector<std::u16string>{u"\\Music\\b.ogg", u"\\Music\\sub\\c.wav", u"\\Music\\a.mp3"}));
    // The five problems are the text file, the missing file, the https URI, the file URI with a
    // host, and the bad escape.
    EXPECT_EQ(g.problems.size(), 5u);
}

TEST_F(SongGathering, MalformedPlaylistGivesNothing) {
    WriteText("bad.pls", "File1=Music/a.mp3\n");
    // A malformed playlist adds one problem naming it, and the remaining locations are still
    // gathered.
    const foreign::Gathered g = Gather({"bad.pls", "Music/a.mp3"});
    EXPECT_EQ(g.songs, (std::vector<std::u16string>{u"\\Music\\a.mp3"}));
    ASSERT_EQ(g.problems.size(), 1u);
    EXPECT_NE(g.problems[0].find("bad.pls"), std::string::npos);
}

TEST_F(SongGathering, PlsEntriesRelativeToTheirFolder) {
    fs::create_directories(device_.Root() / "Lists");
    WriteText("Lists/x.pls",
              "[playlist]\nFile1=../Music/b.ogg\nFile2=file:///nonexistent/q.mp3\nNumberOfEntries=2\n");
    const foreign::Gathered g = foreign::GatherPlaylist(device_.Root() / "Lists/x.pls", Playable);
    EXPECT_EQ(g.songs, (std::vector<std::u16string>{u"\\Music\\b.ogg"}));
    EXPECT_EQ(g.problems.size(), 1u);
}

}  // namespace
