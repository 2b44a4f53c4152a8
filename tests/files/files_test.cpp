/*
 * Tests the platform file layer that answers Win32-style calls such as CreateFileW, ReadFile,
 * SetFilePointer, DeleteFileW, MoveFileExW and FindFirstFileW from a host folder serving as the
 * device root. Each FilesTest gets a fresh TempDevice in SetUp, and device paths such as "\\f.bin"
 * land in its Root. MakeFile and Content read and write that folder directly through
 * std::filesystem, so the tests can set up and check data without going through the API under
 * test. Handle closes every handle at scope end, and many cases depend on an earlier handle being
 * gone before the next open.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ByteFiles.h"
#include "TempDevice.h"
#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// Closes a file handle at scope end.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    // Both INVALID_HANDLE_VALUE and nullptr count as no handle, so neither is ever passed to
    // CloseHandle.
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    // After Reset the handle is INVALID_HANDLE_VALUE, so the destructor does not close it a second
    // time. Tests call Reset to release a file partway through a test.
    void Reset() {
        if (valid()) {
            CloseHandle(h_);
        }
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// A fresh device root for each test.
class FilesTest : public ::testing::Test {
protected:
    // Each test gets its own root named "files", so files left by one test cannot change the
    // outcome of another.
    void SetUp() override {
        device_ = std::make_unique<testsupport::TempDevice>("files");
        root_ = device_->Root();
    }
    // Runs after the test body, so every local Handle is already closed when the device goes away.
    void TearDown() override { device_.reset(); }

    // Writes on the host side, bypassing the API under test. Parent folders are created first, so
    // nested names such as "Music/Song.mp3" work in one call.
    void MakeFile(const fs::path& relative, const std::string& content = "data") {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << content;
    }
    std::string Content(const fs::path& relative) { return testsupport::ReadText(root_ / relative); }
    // Every open uses no security attributes and no template. The disposition defaults to
    // OPEN_EXISTING, so a missing file fails instead of being created.
    static HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
        return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    std::unique_ptr<testsupport::TempDevice> device_;
    fs::path root_;
};

// Short aliases keep each row of the sharing tables on one line.
constexpr DWORD R = GENERIC_READ;
constexpr DWORD W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ;
constexpr DWORD SW = FILE_SHARE_WRITE;
constexpr DWORD SD = FILE_SHARE_DELETE;

// A second open succeeds only if each handle shares the access the other one asks for. In {R, SR,
// W, SR, false}, for example, the second handle wants to write but the first shares only reading,
// so the second open is refused. In {R | W, SR, R, SR | SW, true}, the second handle only reads,
// which the first shares, and it shares writing, which covers the first handle's write access.
TEST_F(FilesTest, SharingModesBetweenHandles) {
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {R, SR, R, SR, true},   // the player's own source open, twice
        {R, 0, R, SR, false},   // "sharing denied" holds the file alone
        {R, SR, R, 0, false},   // ... and cannot join a reader either
        {R, SR, W, SR, false},  // a writer needs the reader to share writing
        {R, SR | SW, W, SR, true},
        {W, SR, R, SR, false},  // the reader must share the writer's writing
        {W, SR, R, SR | SW, true},
        {R | W, SR | SW, R | W, SR | SW, true},
        {R | W, SR, R, SR | SW, true},
        {R | W, SR, R | W, SR | SW, false},
        {0, 0, R | W, 0, true},  // a handle without access does not take part
        {R, SR | SW | SD, R | W, 0, false},
    };
    MakeFile("f.bin");
    for (const auto& c : cases) {
        // Both handles live inside the loop body, so they close at the end of each case and every
        // case starts with the file free.
        Handle first(Open(u"\\f.bin", c.firstAccess, c.firstShare));
        ASSERT_TRUE(first.valid());
        Handle second(Open(u"\\f.bin", c.secondAccess, c.secondShare));
        EXPECT_EQ(second.valid(), c.secondOpens) << std::hex << c.firstAccess << "/" << c.firstShare
                                                 << " then " << c.secondAccess << "/" << c.secondShare;
        // The error is checked only for refused opens, because a successful open does not promise
        // any particular last-error value here.
        if (!c.secondOpens) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        }
    }
    // Closing releases the file.
    Handle reopened(Open(u"\\f.bin", R | W, 0));
    EXPECT_TRUE(reopened.valid());
}

TEST_F(FilesTest, SharingSeesTheSameFileThroughAnotherCase) {
    MakeFile("Music/Song.mp3");
    Handle first(Open(u"\\Music\\Song.mp3", R, 0));
    ASSERT_TRUE(first.valid());
    // Lookup ignores case, so this path reaches the same file and runs into the first handle's
    // share mode of 0.
    Handle second(Open(u"\\MUSIC\\song.MP3", R, SR));
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(FilesTest, RefusedCreateAlwaysLeavesTheDataAlone) {
    MakeFile("keep.txt", "precious");
    Handle reader(Open(u"\\keep.txt", R, SR));
    // The refusal must come before any truncation: the reader does not share writing, and the file
    // must still read "precious" afterwards.
    Handle writer(Open(u"\\keep.txt", W, SR, CREATE_ALWAYS));
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(Content("keep.txt"), "precious");
}

TEST_F(FilesTest, CreationDispositionsAndErrors) {
    MakeFile("there.txt", "old");
    struct Case {
        const char16_t* path;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {u"\\there.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {u"\\new1.txt", CREATE_NEW, true, ERROR_SUCCESS},
        {u"\\there.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"\\new2.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {u"\\missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {u"\\no\\such\\dir.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {u"\\no\\such\\dir.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {u"\\bad*name.txt", CREATE_ALWAYS, false, ERROR_INVALID_NAME},
        {u"\\", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {u"", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Setting an unrelated error value first proves that each open sets its own error,
        // including ERROR_SUCCESS, rather than leaving an old one in place.
        SetLastError(12345);
        Handle h(Open(c.path, R | W, 0, c.disposition));
        EXPECT_EQ(h.valid(), c.opens) << text::Utf16ToUtf8(c.path) << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << text::Utf16ToUtf8(c.path) << " " << c.disposition;
    }
    // "there.txt" still holds "old" from MakeFile; the loop's handles are closed, so this
    // exclusive open can truncate it to 0 bytes.
    Handle truncated(Open(u"\\there.txt", W, 0, TRUNCATE_EXISTING));
    ASSERT_TRUE(truncated.valid());
    EXPECT_EQ(GetFileSize(truncated.get(), nullptr), 0u);

    // Only regular files open; a FIFO must neither open nor hang the caller.
    fs::create_directory(root_ / "folder");
    // Opening a FIFO for reading on a POSIX host blocks until a writer appears, so the layer must
    // refuse it up front instead of opening it.
    ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0666), 0);
    for (const char16_t* path : {u"\\folder", u"\\pipe"}) {
        Handle special(Open(path, R, SR));
        EXPECT_FALSE(special.valid()) << text::Utf16ToUtf8(path);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << text::Utf16ToUtf8(path);
    }
}

TEST_F(FilesTest, ReadWriteAndAccessChecks) {
    Handle h(Open(u"\\rw.bin", R | W, 0, CREATE_ALWAYS));
    ASSERT_TRUE(h.valid());
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h.get(), "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // 11 bytes are written, then the pointer moves to 6, so the read returns the last 5 bytes,
    // "world", even though the buffer holds 16.
    EXPECT_EQ(SetFilePointer(h.get(), 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    // At the end: success with nothing read.
    ASSERT_TRUE(ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // Truncating at 5 keeps "hello". The handle is closed before Content reads the host file.
    EXPECT_EQ(SetFilePointer(h.get(), 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(h.get()));
    EXPECT_EQ(GetFileSize(h.get(), nullptr), 5u);
    EXPECT_TRUE(FlushFileBuffers(h.get()));
    h.Reset();
    EXPECT_EQ(Content("rw.bin"), "hello");

    Handle reader(Open(u"\\rw.bin", R, SR));
    EXPECT_FALSE(WriteFile(reader.get(), "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader.get()));
    // Refused because the still-open reader shares only reading.
    Handle writer(Open(u"\\rw.bin", W, SR, OPEN_EXISTING));
    EXPECT_FALSE(writer.valid());  // the reader does not share writing
    reader.Reset();
    // With the reader closed, an exclusive write-only open succeeds, but reading through it must
    // fail.
    Handle writeOnly(Open(u"\\rw.bin", W, 0));
    EXPECT_FALSE(ReadFile(writeOnly.get(), buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, ClosedAndBogusHandlesFailCleanly) {
    MakeFile("a.txt");
    HANDLE h = Open(u"\\a.txt", R, SR);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    char c;
    // n starts at 7 to show that a failed ReadFile resets the count to 0 rather than leaving it
    // unchanged.
    DWORD n = 7;
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(SetFilePointer(nullptr, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, SeeksBeyondFourGigabytesInASparseFile) {
    Handle h(Open(u"\\big.bin", R | W, 0, CREATE_ALWAYS));
    ASSERT_TRUE(h.valid());
    // 5 GiB + 16: high half 1, low half 0x40000010.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h.get(), 0x40000010, &high, FILE_BEGIN), 0x40000010u);
    EXPECT_EQ(high, 1);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h.get(), "tail", 4, &n, nullptr));
    DWORD sizeHigh = 0;
    // Writing 4 bytes at 0x1_40000010 makes the size 0x1_40000014, with high half 1 and low half
    // 0x40000014.
    EXPECT_EQ(GetFileSize(h.get(), &sizeHigh), 0x40000014u);
    EXPECT_EQ(sizeHigh, 1u);

    // Back 8 bytes from the end, relative with a negative 64-bit distance.
    high = -1;
    EXPECT_EQ(SetFilePointer(h.get(), -8, &high, FILE_END), 0x4000000Cu);
    EXPECT_EQ(high, 1);
    char buffer[8];
    ASSERT_TRUE(ReadFile(h.get(), buffer, 8, &n, nullptr));
    ASSERT_EQ(n, 8u);
    EXPECT_EQ(std::string(buffer, 8), std::string("\0\0\0\0tail", 8));

    // A low half of 0xFFFFFFFF is a real position when the error is clear.
    high = 0;
    SetLastError(77);
    EXPECT_EQ(SetFilePointer(h.get(), -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(high, 0);

    // Before the start: fails and the position stays.
    high = -2;
    EXPECT_EQ(SetFilePointer(h.get(), 0, &high, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    high = 0;
    EXPECT_EQ(SetFilePointer(h.get(), 0, &high, FILE_CURRENT), 0xFFFFFFFFu);
    // Without the high half a position above 4 GiB cannot be reported.
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    // 7 is none of FILE_BEGIN, FILE_CURRENT or FILE_END.
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FilesTest, DeleteRespectsSharing) {
    MakeFile("d.txt");
    {
        // The open shares reading and writing but not deletion, so the delete must be refused and
        // the file kept.
        Handle open(Open(u"\\d.txt", R, SR | SW));
        EXPECT_FALSE(DeleteFileW(u"\\d.txt"));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_TRUE(fs::exists(root_ / "d.txt"));
    }
    {
        // With delete sharing allowed, deleting under another case removes the host file even
        // while this handle stays open.
        Handle open(Open(u"\\d.txt", R, SR | SD));
        EXPECT_TRUE(DeleteFileW(u"\\D.TXT"));
        EXPECT_FALSE(fs::exists(root_ / "d.txt"));
    }
    EXPECT_FALSE(DeleteFileW(u"\\d.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    fs::create_directory(root_ / "dir");
    // DeleteFileW removes files only; a folder gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(DeleteFileW(u"\\dir"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, MoveReplacesAtomicallyAndRespectsSharing) {
    MakeFile("new.pl", "new");
    MakeFile("list.pl", "old");
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused and left untouched.
    EXPECT_FALSE(MoveFileExW(u"\\new.pl", u"\\list.pl", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    {
        // An open handle on either end that does not share deletion blocks the move: first a
        // replace of the target, then even a rename of the source to a new name.
        Handle reader(Open(u"\\list.pl", R, SR));
        EXPECT_FALSE(MoveFileExW(u"\\new.pl", u"\\list.pl", MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        Handle source(Open(u"\\new.pl", R, SR));
        EXPECT_FALSE(MoveFileExW(u"\\new.pl", u"\\other.pl", 0));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(Content("list.pl"), "old");
    EXPECT_TRUE(MoveFileExW(u"\\new.pl", u"\\list.pl", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Content("list.pl"), "new");
    EXPECT_FALSE(fs::exists(root_ / "new.pl"));

    // A change of case only renames.
    EXPECT_TRUE(MoveFileExW(u"\\list.pl", u"\\List.PL", 0));
    EXPECT_TRUE(fs::exists(root_ / "List.PL"));
    EXPECT_FALSE(fs::exists(root_ / "list.pl"));

    EXPECT_FALSE(MoveFileExW(u"\\gone.pl", u"\\x.pl", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, DirectoriesAndAttributes) {
    EXPECT_TRUE(CreateDirectoryW(u"\\playlists", nullptr));
    // The same folder under another case already exists.
    EXPECT_FALSE(CreateDirectoryW(u"\\Playlists", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(u"\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    MakeFile("playlists/config");
    MakeFile(".hidden");
    // Mode 0444 makes the host file read-only, and the test expects the leading dot to add
    // FILE_ATTRIBUTE_HIDDEN.
    chmod((root_ / ".hidden").c_str(), 0444);

    struct Case {
        const char16_t* path;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {u"\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {u"\\playlists", FILE_ATTRIBUTE_DIRECTORY, 0},
        {u"\\playlists\\config", FILE_ATTRIBUTE_NORMAL, 0},
        {u"\\.hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, 0},
        {u"\\playlists\\none", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {u"\\none\\none", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Setting 0 first means an expected error of 0 shows only that a successful lookup does
        // not set a nonzero error.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(c.path), c.attributes) << text::Utf16ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << text::Utf16ToUtf8(c.path);
    }
}

// Collects names in the order the search returns them and marks folders with "/", so a whole
// listing compares as one vector. error receives the failure from FindFirstFileW, or the error
// left by the final FindNextFileW, which is ERROR_NO_MORE_FILES when the listing ran to its end.
std::vector<std::string> FindAll(const char16_t* pattern, DWORD& error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return names;
    }
    do {
        std::string name = text::Utf16ToUtf8(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            name += "/";
        }
        names.push_back(name);
    } while (FindNextFileW(find, &data));
    error = GetLastError();
    EXPECT_TRUE(FindClose(find));
    return names;
}

// The expected lists are ordered without regard to case, so "noext" comes before "Notes.txt".
// "*.*" also matches "noext", which has no dot. "\\Sub\\" with a trailing separator matches
// nothing and gives ERROR_FILE_NOT_FOUND.
TEST_F(FilesTest, FindMatchesPatternsWithoutRegardToCase) {
    for (const char* name : {"Song.MP3", "song2.mp3", "Notes.txt", "a.b.mp3", "noext", "Sub/inner.mp3"}) {
        MakeFile(name);
    }
    using Names = std::vector<std::string>;
    struct Case {
        const char16_t* pattern;
        Names expected;
        DWORD error;
    } cases[] = {
        {u"\\*", {"a.b.mp3", "noext", "Notes.txt", "Song.MP3", "song2.mp3", "Sub/"}, ERROR_NO_MORE_FILES},
        {u"*", {"a.b.mp3", "noext", "Notes.txt", "Song.MP3", "song2.mp3", "Sub/"}, ERROR_NO_MORE_FILES},
        {u"\\*.*", {"a.b.mp3", "noext", "Notes.txt", "Song.MP3", "song2.mp3", "Sub/"}, ERROR_NO_MORE_FILES},
        {u"\\*.mp3", {"a.b.mp3", "Song.MP3", "song2.mp3"}, ERROR_NO_MORE_FILES},
        {u"\\SONG?.Mp3", {"song2.mp3"}, ERROR_NO_MORE_FILES},
        {u"\\s*", {"Song.MP3", "song2.mp3", "Sub/"}, ERROR_NO_MORE_FILES},
        {u"\\sub\\*.mp3", {"inner.mp3"}, ERROR_NO_MORE_FILES},
        {u"\\notes.TXT", {"Notes.txt"}, ERROR_NO_MORE_FILES},
        {u"\\*.wav", {}, ERROR_FILE_NOT_FOUND},
        {u"\\missing\\*", {}, ERROR_PATH_NOT_FOUND},
        {u"\\Sub\\", {}, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(FindAll(c.pattern, error), c.expected) << text::Utf16ToUtf8(c.pattern);
        EXPECT_EQ(error, c.error) << text::Utf16ToUtf8(c.pattern);
    }

    // The names-only listing gives the same entries in the same order, links followed as the
    // search follows them, and nothing for a folder it cannot read.
    fs::create_symlink(root_ / "Sub", root_ / "linked folder");
    fs::create_symlink(root_ / "Song.MP3", root_ / "linked.mp3");
    fs::create_symlink(root_ / "gone", root_ / "dangling.mp3");
    std::ofstream(root_ / std::string("bad\xff.mp3")) << "x";
    for (const auto& c : cases) {
        DWORD error = 0;
        const Names found = FindAll(c.pattern, error);
        std::vector<files::FolderEntry> entries;
        // ListFolderEntries returns false only where the search reported a missing path.
        EXPECT_EQ(files::ListFolderEntries(c.pattern, entries), error != ERROR_PATH_NOT_FOUND)
            << text::Utf16ToUtf8(c.pattern);
        Names listed;
        for (const auto& e : entries) listed.push_back(text::Utf16ToUtf8(e.name) + (e.isFolder ? "/" : ""));
        EXPECT_EQ(listed, found) << text::Utf16ToUtf8(c.pattern);
    }
}

// Names sort by their case-folded UTF-16 units, beyond Latin-1 as well (U+00FF before U+0100),
// in a search and in the names-only listing alike.
TEST_F(FilesTest, FindSortsByFoldedUnits) {
    const std::vector<std::string> sorted = {"Zed.mp3",     "\u00e9a.mp3",  "\u00c9b.mp3",
                                             "\u00ffz.mp3", "\u0100bd.mp3", "\u0101bc.mp3"};
    // Files are created in reverse, so a listing that merely followed creation order would fail.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) MakeFile(*it);
    DWORD error = 0;
    EXPECT_EQ(FindAll(u"\\*.mp3", error), sorted);
    std::vector<files::FolderEntry> entries;
    ASSERT_TRUE(files::ListFolderEntries(u"\\*", entries));
    std::vector<std::string> listed;
    for (const auto& e : entries) listed.push_back(text::Utf16ToUtf8(e.name));
    EXPECT_EQ(listed, sorted);
}

TEST_F(FilesTest, FindReportsSizes) {
    MakeFile("five.bin", "12345");
    WIN32_FIND_DATAW data{};
    // FindFirstFileW reports the size split into halves; 5 bytes has low half 5 and high half 0.
    Handle find(FindFirstFileW(u"\\five.bin", &data));
    ASSERT_TRUE(find.valid());
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // A FILETIME counts from the year 1601, so any real modification time has a nonzero high half;
    // zero would mean no time was filled in.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
}

TEST(FilesMatchPattern, WildcardsAsTheDeviceDoes) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool matches;
    } cases[] = {
        {u"*", u"anything", true},
        {u"*.*", u"noext", true},
        {u"*.mp3", u"A.MP3", true},
        {u"*.mp3", u"a.mp3.txt", false},
        {u"?", u"ab", false},
        {u"a?c", u"AbC", true},
        {u"*a*a*", u"banana", true},
        {u"*a*a*b", u"banana", false},
        {u"", u"", true},
        {u"\u00C9*", u"\u00E9t\u00E9", true},
        {u"**x", u"x", true},
        {u"abc", u"ab", false},
    };
    // The cases show that "*.*" also matches names without a dot, that "?" takes exactly one
    // character, that runs of "*" act like one, that case is ignored beyond ASCII (É matches é),
    // and that an empty pattern matches only an empty name.
    for (const auto& c : cases) {
        EXPECT_EQ(files::MatchPattern(c.pattern, c.name), c.matches)
            << text::Utf16ToUtf8(c.pattern) << " / " << text::Utf16ToUtf8(c.name);
    }
}

// ".." never climbs above the root: "\\Music\\..\\..\\..\\etc\\passwd" ends at root_/etc/passwd.
// Forward slashes, a missing leading separator, "." parts and doubled separators are all accepted,
// and non-ASCII names become UTF-8 on the host.
TEST_F(FilesTest, DevicePathsMapIntoTheRootAndNeverAbove) {
    struct Case {
        const char16_t* device;
        fs::path host;
    } cases[] = {
        {u"\\", root_},
        {u"\\Music\\a.mp3", root_ / "Music" / "a.mp3"},
        {u"Music/a.mp3", root_ / "Music" / "a.mp3"},
        {u"\\Music\\..\\..\\..\\etc\\passwd", root_ / "etc" / "passwd"},
        {u"..\\x", root_ / "x"},
        {u"\\a\\.\\b\\\\c", root_ / "a" / "b" / "c"},
        {u"\\\u00E9t\u00E9", root_ / "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::ToHostPath(c.device), c.host) << text::Utf16ToUtf8(c.device);
    }
    std::u16string device;
    ASSERT_TRUE(files::ToDevicePath(root_ / "Music" / "a.mp3", device));
    EXPECT_EQ(device, u"\\Music\\a.mp3");
    ASSERT_TRUE(files::ToDevicePath(root_, device));
    EXPECT_EQ(device, u"\\");
    // ToDevicePath refuses host paths outside the root, including root_/../x, which names a place
    // outside it.
    EXPECT_FALSE(files::ToDevicePath(root_.parent_path() / "elsewhere", device));
    EXPECT_FALSE(files::ToDevicePath(root_ / ".." / "x", device));

    // Existing entries are found without regard to case.
    MakeFile("Music/Song.mp3");
    // An existing entry keeps its host spelling. For a new file, the existing folder keeps its
    // case and the new name is used as given.
    EXPECT_EQ(files::ToHostPath(u"\\music\\SONG.mp3"), root_ / "Music" / "Song.mp3");
    EXPECT_EQ(files::ToHostPath(u"\\music\\new.mp3"), root_ / "Music" / "new.mp3");
}

// A batch reuses folder answers; every path must still map as it does alone, in any order.
TEST_F(FilesTest, ABatchOfLookupsMapsEveryPathAsAlone) {
    MakeFile("Music/Artist/Song.mp3");
    MakeFile("Music/Artist/Other.mp3");
    MakeFile("Top.mp3");
    const char16_t* paths[] = {
        u"\\Music\\Artist\\Song.mp3",
        u"\\MUSIC\\artist\\song.MP3",
        u"\\music\\ARTIST\\Other.mp3",
        u"\\Music\\Artist\\missing.mp3",
        u"\\Gone\\Album\\x.mp3",
        u"\\gone\\album\\y.mp3",
        u"\\Top.mp3",
        u"top.MP3",
        u"\\Music\\Artist\\..\\Artist\\Song.mp3",
        u"\\",
        u"\\Music\\Artist",
    };
    // Reference answers are taken outside any batch, so each round below can compare against paths
    // looked up alone.
    std::vector<fs::path> alone;
    std::vector<bool> readable;
    for (const char16_t* p : paths) {
        alone.push_back(files::ToHostPath(p));
        readable.push_back(files::IsReadableFile(p));
    }
    for (int round = 0; round < 2; ++round) {  // a cold batch, then one that starts with the answers
        // The batch lives for one pass of the loop, so the first pass fills it and the second
        // starts from a fresh batch.
        const files::FolderLookupBatch batch;
        for (std::size_t i = 0; i < std::size(paths); ++i) {
            EXPECT_EQ(files::ToHostPath(paths[i]), alone[i]) << text::Utf16ToUtf8(paths[i]);
            EXPECT_EQ(files::IsReadableFile(paths[i]), readable[i]) << text::Utf16ToUtf8(paths[i]);
        }
    }
    // Only existing files read as readable: index 3 is missing, 4 and 5 are under a folder that
    // does not exist, and 9 and 10 are folders. Index 7 has no leading separator and index 8
    // resolves "..", and both still reach a file.
    EXPECT_EQ(readable,
              (std::vector<bool>{true, true, true, false, false, false, true, true, true, false, false}));

    // Outside a batch nothing is remembered: a folder made since is found.
    MakeFile("Gone/Album/x.mp3");
    // The folder is made under another case than the lookup uses, so finding it also shows the
    // lookup ignores case.
    EXPECT_TRUE(files::IsReadableFile(u"\\gone\\ALBUM\\x.mp3"));
}

}  // namespace
