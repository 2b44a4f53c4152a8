// Stepping through and editing the playlist.
#include "PlaylistFixture.h"
#include "platform/files.h"
#include "playlist/PlaylistFile.h"

namespace playlist_test {
namespace {

// Playlist file that every case saves to. Make fills it with "old" so that Written can tell
// whether a step or an edit replaced it.
constexpr const char16_t* kListPath = u"\\Player\\playlists\\p.pl";

// Each case calls Make first. Make rebuilds the playlist, its entry files and the playlist file,
// so cases in one loop never see each other's state.
class PlaylistModelTest : public PlaylistFixture {
protected:
    Playlist& playlist() { return settings->playlist; }

    // Entries \s0.mp3 ... ; pattern[i] == 'x' makes the file of entry i exist. The playlist
    // file holds "old" so a test can tell whether it was written.
    void Make(const std::string& pattern, std::int32_t current) {
        // The count follows the pattern, so "x-x" gives three entries, and entry 1 of them has no
        // file.
        playlist().count = static_cast<std::int32_t>(pattern.size());
        playlist().current = current;
        // The model functions save to filePath, so pointing it here is what lets Written see their
        // saves.
        text::Copy(playlist().filePath, kTextBufferSize, kListPath);
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const std::u16string path = u"\\s" + text::FormatInt(static_cast<long long>(i)) + u".mp3";
            text::Copy(playlist().entries[i].path, kTextBufferSize, path);
            text::Copy(playlist().entries[i].title, kTextBufferSize,
                       u"t" + text::FormatInt(static_cast<long long>(i)));
            // Every other character removes the host file, because an earlier case in the same
            // loop may have created it and made the entry playable.
            if (pattern[i] == 'x')
                WriteFile(path, "song");
            else
                std::filesystem::remove(Host(path));
        }
        WriteFile(kListPath, "old");
    }

    // True whenever the file no longer holds exactly "old".
    bool Written() { return ReadFile(kListPath) != "old"; }
    std::u16string Path(int i) { return playlist().entries[static_cast<std::size_t>(i)].path; }
};

TEST_F(PlaylistModelTest, StepNext) {
    struct Case {
        std::string files;
        std::int32_t start;
        std::int32_t end;
        bool written;
    };
    // The written column is false exactly where the step passed over a missing file. "x-x" from 0
    // skips entry 1 and lands on 2 without saving, while "xxx" from 0 lands on 1 and saves. "--x"
    // from 7 searches from entry 0, skips 0 and 1 and stops at 2. With nothing playable the index
    // returns to its start, even -4, and the file is still written.
    const Case cases[] = {
        {"xxx", 2, 0, true},                          // wraps to the first entry and saves
        {"xxx", 0, 1, true},   {"x-x", 0, 2, false},  // skipped a missing file: not saved
        {"---", 1, 1, true},                          // nothing playable: back where it started, saved
        {"-", 0, 0, true},     {"x", 0, 0, true},
        {"--x", 7, 2, false},   // a stored index past the end names no entry: search from 0
        {"---", -4, -4, true},  // ... and nothing playable keeps it as it was
        {"", 0, 0, true},       // empty playlist
        {"", 3, 0, true},
    };
    for (const Case& c : cases) {
        Make(c.files, c.start);
        // StepNext reports success in every row, the empty and all-missing playlists included.
        EXPECT_TRUE(StepNext(playlist()));
        EXPECT_EQ(playlist().current, c.end) << c.files << " from " << c.start;
        EXPECT_EQ(Written(), c.written) << c.files << " from " << c.start;
    }
}

TEST_F(PlaylistModelTest, StepPreviousNeverWritesOrWraps) {
    struct Case {
        std::string files;
        std::int32_t start;
        std::int32_t end;
    };
    // The step walks back over missing files but never wraps. "x-x" from 2 skips entry 1 to reach
    // 0, and "--x" from 2 stops at entry 0 even though its file is missing. An index past the end
    // lands on the last entry; a negative index or an empty playlist gives 0.
    const Case cases[] = {
        {"xxx", 0, 0},  {"xxx", 2, 1}, {"--x", 2, 0},
        {"x-x", 2, 0},  {"-xx", 2, 1}, {"xxx", 9, 2},  // past the end: the last entry
        {"x-x", -3, 0}, {"", 2, 0},
    };
    for (const Case& c : cases) {
        Make(c.files, c.start);
        StepPrevious(playlist());
        EXPECT_EQ(playlist().current, c.end) << c.files << " from " << c.start;
        // No row writes the playlist file, whatever the step did.
        EXPECT_FALSE(Written());
    }
}

TEST_F(PlaylistModelTest, MovesSwapNeighboursAndAlwaysWrite) {
    Make("xxx", 1);
    // Moving up swaps the whole entry, title included, with its upper neighbour, and the current
    // index follows it from 1 to 0.
    ASSERT_TRUE(MoveCurrentUp(playlist()));
    EXPECT_EQ(playlist().current, 0);
    EXPECT_EQ(Path(0), u"\\s1.mp3");
    EXPECT_EQ(std::u16string(playlist().entries[0].title), u"t1");
    EXPECT_EQ(Path(1), u"\\s0.mp3");
    // The saved file holds exactly the reordered playlist.
    EXPECT_EQ(ReadFile(kListPath), PlaylistFileBytes(playlist()));

    Make("xxx", 0);
    // At the top there is no neighbour, so nothing moves, yet the file is still rewritten.
    ASSERT_TRUE(MoveCurrentUp(playlist()));
    EXPECT_EQ(playlist().current, 0);
    EXPECT_EQ(Path(0), u"\\s0.mp3");
    EXPECT_TRUE(Written());

    Make("xxx", 1);
    ASSERT_TRUE(MoveCurrentDown(playlist()));
    EXPECT_EQ(playlist().current, 2);
    EXPECT_EQ(Path(2), u"\\s1.mp3");

    // With an index that names no entry, both moves report success and leave the order and the
    // index as they were.
    for (std::int32_t outside : {-1, 3, 50}) {
        Make("xxx", outside);
        EXPECT_TRUE(MoveCurrentUp(playlist()));
        EXPECT_TRUE(MoveCurrentDown(playlist()));
        EXPECT_EQ(playlist().current, outside);
        EXPECT_EQ(Path(0), u"\\s0.mp3");
        EXPECT_EQ(Path(2), u"\\s2.mp3");
    }
}

TEST_F(PlaylistModelTest, RemoveCurrent) {
    struct Case {
        std::int32_t count;
        std::int32_t current;
        std::int32_t newCount;
        std::int32_t newCurrent;
        std::vector<std::u16string> paths;
    };
    // Removing the last entry moves the index to the new last one, 2 to 1. Removing any other
    // entry keeps the index, which then names the entry that moved up: from 1, the old entry 2
    // fills slot 1. A lone entry leaves an empty playlist at index 0, and an index outside the
    // entries removes nothing.
    const Case cases[] = {
        {3, 2, 2, 1, {u"\\s0.mp3", u"\\s1.mp3"}},
        {3, 1, 2, 1, {u"\\s0.mp3", u"\\s2.mp3"}},
        {3, 0, 2, 0, {u"\\s1.mp3", u"\\s2.mp3"}},
        {1, 0, 0, 0, {}},
        {0, 0, 0, 0, {}},
        {3, 5, 3, 5, {u"\\s0.mp3", u"\\s1.mp3", u"\\s2.mp3"}},  // names no entry: nothing removed
        {3, -1, 3, -1, {u"\\s0.mp3", u"\\s1.mp3", u"\\s2.mp3"}},
    };
    for (const Case& c : cases) {
        // Every file exists here, so only the count and the index matter.
        Make(std::string(static_cast<std::size_t>(c.count), 'x'), c.current);
        EXPECT_TRUE(RemoveCurrent(playlist()));
        EXPECT_EQ(playlist().count, c.newCount);
        EXPECT_EQ(playlist().current, c.newCurrent);
        for (std::size_t i = 0; i < c.paths.size(); ++i) EXPECT_EQ(Path(static_cast<int>(i)), c.paths[i]);
        // The file is compared in every row, including those that removed nothing.
        EXPECT_EQ(ReadFile(kListPath), PlaylistFileBytes(playlist()));
    }
}

TEST_F(PlaylistModelTest, AppendMakesTheNewEntryCurrentUntilFull) {
    Make("xx", 0);
    ASSERT_TRUE(AppendEntry(playlist(), u"\\new.mp3"));
    EXPECT_EQ(playlist().count, 3);
    EXPECT_EQ(playlist().current, 2);
    // Each field is its UTF-16LE bytes without the last byte. "\\s0.mp3" has 7 units, so 14 bytes,
    // of which 13 are kept.
    auto field = [](std::u16string_view f) { return Utf16Le(f).substr(0, f.size() * 2 - 1); };
    // The first line is the current index. The entries follow, separated by CR LF, with no break
    // after the last one.
    EXPECT_EQ(ReadFile(kListPath),
              "2\r\n" + field(u"\\s0.mp3") + "\r\n" + field(u"\\s1.mp3") + "\r\n" + field(u"\\new.mp3"));

    Make("", 0);
    // The count is raised directly, leaving one free slot, which the append fills and makes
    // current.
    playlist().count = kMaxPlaylistEntries - 1;
    ASSERT_TRUE(AppendEntry(playlist(), u"\\last.mp3"));
    EXPECT_EQ(playlist().current, kMaxPlaylistEntries - 1);
    // Reset to "old" so that the refused append below can be seen not to write.
    WriteFile(kListPath, "old");
    playlist().current = 4;
    // At kMaxPlaylistEntries the append is refused: the count, the current index and the file stay
    // as they were, and no message box appears.
    EXPECT_FALSE(AppendEntry(playlist(), u"\\one-too-many.mp3"));
    EXPECT_EQ(playlist().count, kMaxPlaylistEntries);
    EXPECT_EQ(playlist().current, 4);
    EXPECT_FALSE(Written());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaylistModelTest, FailedWriteReportsAndKeepsTheEdit) {
    Make("xxx", 2);
    // This folder does not exist, so the save has to fail.
    text::Copy(playlist().filePath, kTextBufferSize, u"\\Nowhere\\p.pl");
    // RemoveCurrent reports the failed save, but the entry is already gone from memory, and
    // exactly one box names the playlist file.
    EXPECT_FALSE(RemoveCurrent(playlist()));
    EXPECT_EQ(playlist().count, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error writing playlist");
    EXPECT_EQ(boxes[0].text, u"\\Nowhere\\p.pl");
}

TEST_F(PlaylistModelTest, EntryFileExists) {
    WriteFile(u"\\Music\\a.mp3", "x");
    // A folder whose name ends in .mp3 must not count as an entry file.
    std::filesystem::create_directories(Host(u"\\Music\\Folder.mp3"));
    EXPECT_TRUE(EntryFileExists(u"\\Music\\a.mp3"));
    EXPECT_TRUE(EntryFileExists(u"\\MUSIC\\A.MP3"));  // the device ignores case
    EXPECT_FALSE(EntryFileExists(u"\\Music\\b.mp3"));
    EXPECT_FALSE(EntryFileExists(u"\\Music\\Folder.mp3"));
    EXPECT_FALSE(EntryFileExists(u""));
    EXPECT_FALSE(EntryFileExists(nullptr));

    // A song the engine holds open for playback still counts.
    HANDLE playing =
        CreateFileW(u"\\Music\\a.mp3", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(playing, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(EntryFileExists(u"\\Music\\a.mp3"));
    CloseHandle(playing);
    // One that another writer holds exclusively does not.
    HANDLE locked = CreateFileW(u"\\Music\\a.mp3", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // A handle that holds the file without sharing makes the check fail, so the check depends on
    // opening the file, not only on its name being in the folder.
    EXPECT_FALSE(EntryFileExists(u"\\Music\\a.mp3"));
    CloseHandle(locked);
}

TEST_F(PlaylistModelTest, CurrentEntryNamesOnlyEntriesInUse) {
    Make("xx", 1);
    ASSERT_NE(CurrentEntry(playlist()), nullptr);
    EXPECT_EQ(std::u16string(CurrentEntry(playlist())->path), u"\\s1.mp3");
    // Here 2 equals the count, so the first index past the end already gives null, as do negative
    // and far-off indexes.
    for (std::int32_t outside : {-1, 2, 998, 5000}) {
        playlist().current = outside;
        EXPECT_EQ(CurrentEntry(playlist()), nullptr);
    }
}

}  // namespace
}  // namespace playlist_test
