// Playlist files: byte form, reading hand-made files, titles, folders and icons, limits, errors.
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "PlaylistFixture.h"
#include "platform/handles.h"
#include "platform/shell.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistFile.h"

namespace playlist_test {
namespace {

class PlaylistFileTest : public PlaylistFixture {
protected:
    void SetUp() override {
        PlaylistFixture::SetUp();
        std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000u);
        unavailable_.reset(icons::CreateFromArgb(16, 16, red.data()));
        playlist().unavailableIcon = unavailable_.get();
    }

    Playlist& playlist() { return settings->playlist; }

    void SetEntries(std::int32_t current, std::initializer_list<std::u16string_view> paths) {
        playlist().current = current;
        playlist().count = 0;
        for (auto p : paths)
            text::Copy(playlist().entries[static_cast<std::size_t>(playlist().count++)].path, kTextBufferSize,
                       p);
    }

    std::u16string Title(int i) { return playlist().entries[static_cast<std::size_t>(i)].title; }
    std::u16string Folder(int i) { return playlist().entries[static_cast<std::size_t>(i)].folder; }
    std::u16string Path(int i) { return playlist().entries[static_cast<std::size_t>(i)].path; }
    std::uint32_t IconPixel(int i) { return imagelists::PixelAt(playlist().imageList.get(), i, 8, 8); }

    icons::UniqueIcon unavailable_;
};

TEST_F(PlaylistFileTest, WritesTheByteExamples) {
    SetEntries(1, {u"\\a.mp3", u"\\b.mp3"});
    ASSERT_TRUE(WritePlaylistTo(playlist(), u"\\Player\\playlists\\two.pl"));
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\two.pl"),
              Bytes({0x31, 0x0D, 0x0A, 0x5C, 0,    0x61, 0,    0x2E, 0,    0x6D, 0,    0x70, 0,   0x33,
                     0x0D, 0x0A, 0x5C, 0,    0x62, 0,    0x2E, 0,    0x6D, 0,    0x70, 0,    0x33}));
    SetEntries(0, {});
    ASSERT_TRUE(WritePlaylistTo(playlist(), u"\\Player\\playlists\\empty.pl"));
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\empty.pl"), "0");
    SetEntries(-12, {u""});
    ASSERT_TRUE(WritePlaylistTo(playlist(), u"\\Player\\playlists\\odd.pl"));
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\odd.pl"), Bytes({0x2D, 0, 0x31, 0, 0x32, 0x0D, 0x0A}));
    EXPECT_EQ(Listing(u"\\Player\\playlists"), (std::vector<std::string>{"empty.pl", "odd.pl", "two.pl"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaylistFileTest, ReadsBackWhatItWrote) {
    WriteFile(u"\\Music\\a.mp3", "x");
    SetEntries(1, {u"\\Music\\a.mp3", u"\\Gone\\b.ogg"});
    text::Copy(playlist().filePath, kTextBufferSize, u"\\Player\\playlists\\rt.pl");
    ASSERT_TRUE(WritePlaylist(playlist()));
    SetEntries(0, {});
    ASSERT_TRUE(ReadPlaylist(playlist(), u"\\Player\\playlists\\rt.pl"));
    EXPECT_EQ(playlist().count, 2);
    EXPECT_EQ(playlist().current, 1);
    EXPECT_EQ(Path(0), u"\\Music\\a.mp3");
    EXPECT_EQ(Path(1), u"\\Gone\\b.ogg");
    EXPECT_EQ(std::u16string(playlist().filePath), u"\\Player\\playlists\\rt.pl");
}

TEST_F(PlaylistFileTest, EntriesShowTitleFolderAndIconOrUnavailable) {
    WriteFile(u"\\My Documents\\song.mp3", "x");
    WriteFile(u"\\Music\\Deep\\tune.wav", "x");
    WriteFile(u"\\rootsong.mp3", "x");
    WriteFile(
        u"\\Player\\playlists\\mix.pl",
        "0\r\n\\My Documents\\song.mp3\r\n\\Missing\\lost.mp3\r\n\\Music\\Deep\\tune.wav\r\n\\rootsong.mp3");
    ASSERT_TRUE(ReadPlaylist(playlist(), u"\\Player\\playlists\\mix.pl"));
    ASSERT_EQ(playlist().count, 4);
    EXPECT_EQ(Title(0), u"song");
    EXPECT_EQ(Folder(0), u"\\My Documents\\");
    EXPECT_EQ(Title(1), u"\\Missing\\lost.mp3");
    EXPECT_EQ(Folder(1), u"File Unavailable");
    EXPECT_EQ(Title(2), u"tune");
    EXPECT_EQ(Folder(2), u"\\Music\\Deep\\");
    EXPECT_EQ(Title(3), u"rootsong");
    EXPECT_EQ(Folder(3), u"\\");

    // One icon per entry, in order: the shell's icon of the song's kind, the unavailable icon
    // otherwise.
    ASSERT_EQ(ImageList_GetImageCount(playlist().imageList.get()), 4);
    const std::pair<int, shell::FileKind> songs[] = {
        {0, shell::FileKind::Mp3}, {2, shell::FileKind::Wav}, {3, shell::FileKind::Mp3}};
    for (const auto& [i, kind] : songs) {
        icons::UniqueIcon expected(shell::CreateKindIcon(kind, 16));
        int same = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                same += imagelists::PixelAt(playlist().imageList.get(), i, x, y) ==
                        icons::PixelAt(expected.get(), x, y);
        EXPECT_EQ(same, 256) << "entry " << i;
    }
    EXPECT_EQ(IconPixel(1), 0xFFFF0000u);
    // Slots past count are blank.
    EXPECT_EQ(Path(4), u" ");
    EXPECT_EQ(Title(4), u" ");
}

TEST_F(PlaylistFileTest, ReadsHandMadeFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int32_t current;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {"single-byte CR LF", "1\r\n\\a.mp3\r\n\\b.mp3", 1, {u"\\a.mp3", u"\\b.mp3"}},
        {"single-byte LF", "1\n\\a.mp3\n\\b.mp3", 1, {u"\\a.mp3", u"\\b.mp3"}},
        // The mark's two bytes are read as the characters U+00FF U+00FE, so no digits: current 0.
        {"UTF-16LE with BOM", "\xFF\xFE" + Utf16Le(u"2\r\n\\a.mp3"), 0, {u"\\a.mp3"}},
        {"zero bytes", "", 0, {}},
        {"trailing break gives an empty entry", "0\r\n\\a.mp3\r\n", 0, {u"\\a.mp3", u""}},
        {"negative", "-1", -1, {}},
        {"digits then text", "3abc\r\n\\x.mp3", 3, {u"\\x.mp3"}},
        {"no digits", "abc", 0, {}},
        {"huge number", "99999999999999", 2147483647, {}},
        {"long line cut", "0\r\n\\" + std::string(400, 'p'), 0, {u"\\" + std::u16string(258, u'p')}},
    };
    for (const Case& c : cases) {
        WriteFile(u"\\Player\\playlists\\hand.pl", c.bytes);
        ASSERT_TRUE(ReadPlaylist(playlist(), u"\\Player\\playlists\\hand.pl")) << c.name;
        EXPECT_EQ(playlist().current, c.current) << c.name;
        ASSERT_EQ(playlist().count, static_cast<std::int32_t>(c.paths.size())) << c.name;
        for (std::size_t i = 0; i < c.paths.size(); ++i)
            EXPECT_EQ(Path(static_cast<int>(i)), c.paths[i]) << c.name;
        EXPECT_EQ(ImageList_GetImageCount(playlist().imageList.get()), playlist().count) << c.name;
    }
    // The empty entry after a trailing break shows as unavailable.
    WriteFile(u"\\Player\\playlists\\hand.pl", "0\r\n\\a.mp3\r\n");
    ASSERT_TRUE(ReadPlaylist(playlist(), u"\\Player\\playlists\\hand.pl"));
    EXPECT_EQ(Title(1), u"");
    EXPECT_EQ(Folder(1), u"File Unavailable");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaylistFileTest, ReadingStopsAfterTheLastEntryThatFits) {
    std::string bytes = "5";
    for (int i = 0; i < 1200; ++i) bytes += "\r\n\\s" + std::to_string(i) + ".mp3";
    WriteFile(u"\\Player\\playlists\\big.pl", bytes);
    ASSERT_TRUE(ReadPlaylist(playlist(), u"\\Player\\playlists\\big.pl"));
    EXPECT_EQ(playlist().count, kMaxPlaylistEntries);
    EXPECT_EQ(Path(998), u"\\s998.mp3");
    EXPECT_EQ(ImageList_GetImageCount(playlist().imageList.get()), kMaxPlaylistEntries);
}

// The failed read leaves an empty playlist rather than the old count of blanked entries, so the
// next write under the failed name stores no lines of spaces.
TEST_F(PlaylistFileTest, UnreadableFileReportsAndEmptiesThePlaylist) {
    WriteFile(u"\\Music\\a.mp3", "x");
    SetEntries(1, {u"\\Music\\a.mp3", u"\\Music\\b.mp3"});
    EXPECT_FALSE(ReadPlaylist(playlist(), u"\\Player\\playlists\\none.pl"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, u"\\Player\\playlists\\none.pl");
    EXPECT_EQ(boxes[0].caption, u"Error reading playlist");
    EXPECT_EQ(playlist().count, 0);
    EXPECT_EQ(playlist().current, 0);
    EXPECT_EQ(Path(0), u" ");
    EXPECT_EQ(std::u16string(playlist().filePath), u"\\Player\\playlists\\none.pl");
    ASSERT_NE(playlist().imageList, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(playlist().imageList.get()), 0);

    StepNext(playlist());
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\none.pl"), "0");
}

// A playlist that is there but cannot be read (no permission after a restore, held by another
// program, a disk error) must keep its entries: the empty list the failed read leaves is never
// written over it, not even once the file is readable again; the read's message is the only one.
TEST_F(PlaylistFileTest, AFileThatCouldNotBeReadIsNeverOverwritten) {
    const std::u16string path = u"\\Player\\playlists\\default.pl";
    const std::string kept = "1\r\n\\a.mp3\r\n\\b.mp3";
    struct Case {
        const char* name;
        std::function<std::function<void()>()> breakFile;  // returns what makes it readable again
    };
    std::vector<Case> cases = {
        {"held open unshared by another handle",
         [&] {
             auto held = std::make_shared<UniqueFile>(
                 CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
             EXPECT_TRUE(static_cast<bool>(*held));
             return std::function<void()>([held] { held->Close(); });
         }},
    };
    // Root reads a file of mode 000 all the same; only another user can show that case.
    if (::geteuid() != 0) {
        cases.push_back({"mode 000", [&] {
                             std::filesystem::permissions(Host(path), std::filesystem::perms::none);
                             return std::function<void()>([&] {
                                 std::filesystem::permissions(Host(path), std::filesystem::perms::owner_all);
                             });
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, kept);
        boxes.clear();
        const auto repair = c.breakFile();
        EXPECT_FALSE(ReadPlaylist(playlist(), path.c_str()));
        EXPECT_EQ(playlist().count, 0);
        repair();
        // The manager's OK plays the current entry: with none, a step; then the user's edits.
        EXPECT_FALSE(StepNext(playlist()));
        EXPECT_FALSE(AppendEntry(playlist(), u"\\c.mp3"));
        EXPECT_FALSE(WritePlaylist(playlist()));
        EXPECT_EQ(ReadFile(path), kept);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Error reading playlist");
        // Read again once it is readable, the playlist is whole and edits are saved again.
        ASSERT_TRUE(ReadPlaylist(playlist(), path.c_str()));
        EXPECT_EQ(playlist().count, 2);
        EXPECT_TRUE(MoveCurrentUp(playlist()));
        ASSERT_TRUE(ReadPlaylist(playlist(), path.c_str()));
        EXPECT_EQ(Path(0), u"\\b.mp3");
        EXPECT_EQ(Path(1), u"\\a.mp3");
    }
}

TEST_F(PlaylistFileTest, UnwritableFileReportsAndKeepsMemoryAndTheOldFile) {
    SetEntries(1, {u"\\a.mp3", u"\\b.mp3"});
    EXPECT_FALSE(WritePlaylistTo(playlist(), u"\\No Such Folder\\x.pl"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, u"\\No Such Folder\\x.pl");
    EXPECT_EQ(boxes[0].caption, u"Error writing playlist");
    EXPECT_EQ(playlist().count, 2);
    EXPECT_EQ(Path(1), u"\\b.mp3");

    // A failure beside an existing playlist leaves the old file whole.
    WriteFile(u"\\Player\\playlists\\keep.pl", "0\r\n\\old.mp3");
    std::filesystem::create_directories(Host(u"\\Player\\playlists\\keep.pl.tmp") / "blocker");
    EXPECT_FALSE(WritePlaylistTo(playlist(), u"\\Player\\playlists\\keep.pl"));
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\keep.pl"), "0\r\n\\old.mp3");
}

// A read-only folder or a full disk fails every save, and the player saves the current index at
// every track start: the failure is reported once, and again only after a save has succeeded.
TEST_F(PlaylistFileTest, AFailingSaveIsReportedOnceUntilASaveSucceeds) {
    const std::u16string path = u"\\Player\\playlists\\default.pl";
    for (const char* song : {"a", "b", "c"}) WriteFile(u"\\" + text::Utf8ToUtf16(song) + u".mp3", "x");
    WriteFile(path, "0\r\n\\a.mp3\r\n\\b.mp3\r\n\\c.mp3");
    ASSERT_TRUE(ReadPlaylist(playlist(), path.c_str()));
    // The temporary file's place is taken: no save can be made, even by root.
    const auto blocker = Host(path + u".tmp") / "blocker";
    std::filesystem::create_directories(blocker);
    for (int track = 0; track < 4; ++track) EXPECT_FALSE(StepNext(playlist()));
    EXPECT_FALSE(MoveCurrentUp(playlist()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error writing playlist");
    EXPECT_EQ(boxes[0].text, path);
    EXPECT_EQ(playlist().current, 0);  // memory follows the steps all the same

    std::filesystem::remove_all(blocker.parent_path());
    EXPECT_TRUE(StepNext(playlist()));
    std::filesystem::create_directories(blocker);
    EXPECT_FALSE(StepNext(playlist()));
    EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
}  // namespace playlist_test
