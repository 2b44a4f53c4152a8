// A writer killed at any moment leaves each file holding the old or the new contents, and the
// next start finds them usable: playlist writes killed at random moments (a few by default;
// TOVREL_STRESS_ITERATIONS makes it run longer), settings writes and the host's seeding of the
// player folder killed right before and right after a rename.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "ByteFiles.h"
#include "PlaylistFixture.h"
#include "WriterVariants.h"
#include "playlist/PlaylistFile.h"
#include "playlist/Settings.h"

extern char** environ;

namespace playlist_test {
namespace {

using InterruptedWriteTest = PlaylistFixture;

TEST_F(InterruptedWriteTest, KilledWriterLeavesOldOrNewPlaylist) {
    const int iterations =
        std::getenv("TOVREL_STRESS_ITERATIONS") ? std::atoi(std::getenv("TOVREL_STRESS_ITERATIONS")) : 8;
    constexpr int kEntries = 999;
    constexpr const char16_t* kPath = u"\\Player\\playlists\\big.pl";
    auto variants = std::make_unique<Playlist[]>(2);
    FillVariant(variants[0], 0, kEntries);
    FillVariant(variants[1], 1, kEntries);
    const std::string bytes[2] = {PlaylistFileBytes(variants[0]), PlaylistFileBytes(variants[1])};
    ASSERT_TRUE(WritePlaylistTo(variants[0], kPath));

    std::mt19937 random(12345);
    int sawNew = 0;
    for (int i = 0; i < iterations; ++i) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string rootArg = root_.string();
        std::string helper = PLAYLIST_WRITE_HELPER;
        std::string pathArg = "\\Player\\playlists\\big.pl";
        std::string entriesArg = std::to_string(kEntries);
        char* args[] = {helper.data(), const_cast<char*>(rootArg.c_str()), pathArg.data(), entriesArg.data(),
                        nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, helper.c_str(), &actions, nullptr, args, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        // Time two whole writes, then kill at a random moment early in the third one, while its
        // bytes go out (the flush to disk takes the rest of a write's time).
        std::chrono::steady_clock::time_point starts[3];
        for (auto& start : starts) {
            char started = 0;
            ASSERT_EQ(read(pipeFds[0], &started, 1), 1);
            start = std::chrono::steady_clock::now();
        }
        const auto perWrite =
            std::chrono::duration_cast<std::chrono::microseconds>(starts[2] - starts[0]) / 2;
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, perWrite.count() / 3)(random)));
        kill(child, SIGKILL);
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        const std::string now = ReadFile(kPath);
        ASSERT_TRUE(now == bytes[0] || now == bytes[1])
            << "iteration " << i << ": " << now.size() << " bytes";
        sawNew += now == bytes[1];
    }
    // The reader of the file sees a whole playlist too.
    ASSERT_TRUE(ReadPlaylist(settings->playlist, kPath));
    EXPECT_EQ(settings->playlist.count, kEntries);
    RecordProperty("new_seen", sawNew);
}

namespace fs = std::filesystem;

// Runs the kill helper; true when it ended by the kill it aims at its chosen rename.
bool KilledAtRename(std::vector<std::string> args) {
    std::string helper = SAVE_KILL_HELPER;
    std::vector<char*> argv{helper.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, helper.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool RunsToTheEnd(std::vector<std::string> args) {
    std::string helper = SAVE_KILL_HELPER;
    std::vector<char*> argv{helper.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, helper.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every regular file under folder but the temporary ones, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".tmp") {
            tree[fs::relative(entry.path(), folder).string()] = testsupport::ReadText(entry.path());
        }
    }
    return tree;
}

TEST_F(InterruptedWriteTest, SettingsKilledAroundTheRenameHoldOldOrNew) {
    // The helper's two sets of names, in the order it writes them: the 1st, 3rd... write is set 0.
    const std::u16string names[2][2] = {{u"default.pl", u"first.xml"},
                                        {u"another playlist.pl", u"second skin.xml"}};
    std::string bytes[2];
    for (int i = 0; i < 2; ++i) {
        text::Copy(settings->playlistName, kTextBufferSize, names[i][0]);
        text::Copy(settings->skinName, kTextBufferSize, names[i][1]);
        ASSERT_TRUE(WriteSettings(*settings));
        bytes[i] = ReadFile(u"\\Player\\playlists\\config");
    }
    struct Case {
        int rename;
        const char* when;
        int holds;  // the set the file holds afterwards
    };
    const Case cases[] = {{2, "before", 0}, {2, "after", 1}, {3, "before", 1}, {3, "after", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rename) + " " + c.when);
        ASSERT_TRUE(KilledAtRename({"settings", root_.string(), std::to_string(c.rename), c.when}));
        EXPECT_EQ(ReadFile(u"\\Player\\playlists\\config"), bytes[c.holds]);
        ASSERT_TRUE(ReadSettings(*settings));
        EXPECT_EQ(std::u16string(settings->playlistName), names[c.holds][0]);
        EXPECT_EQ(std::u16string(settings->skinName), names[c.holds][1]);
    }
}

TEST_F(InterruptedWriteTest, SeedingKilledAroundARenameLeavesWholeFilesAndTheNextStartCompletesThem) {
    const std::string data = TOVREL_SOURCE_DIR "/data";
    const fs::path reference = root_ / "reference";
    fs::create_directories(reference);
    ASSERT_TRUE(RunsToTheEnd({"seed", reference.string(), "0", "before", data}));
    const std::map<std::string, std::string> whole = Tree(reference / "Player");
    ASSERT_GT(whole.size(), 8u);
    ASSERT_TRUE(whole.count("playlists/config") && whole.count("playlists/default.pl"));

    const int last = static_cast<int>(whole.size());
    struct Case {
        int rename;
        const char* when;
    };
    const Case cases[] = {
        {1, "before"}, {1, "after"}, {last / 2, "before"}, {last / 2, "after"}, {last, "before"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rename) + " " + c.when);
        const fs::path run = root_ / ("run" + std::to_string(++n));
        fs::create_directories(run);
        ASSERT_TRUE(KilledAtRename({"seed", run.string(), std::to_string(c.rename), c.when, data}));
        const std::map<std::string, std::string> cut = Tree(run / "Player");
        for (const auto& [name, bytes] : cut) {
            ASSERT_TRUE(whole.count(name)) << name;
            EXPECT_EQ(bytes, whole.at(name)) << name << " is not whole";
        }
        EXPECT_EQ(cut.size(), static_cast<std::size_t>(c.rename) - (c.when[0] == 'b' ? 1 : 0));
        // What an older seeding, killed mid-copy, left: a 0-byte file is seeded again.
        std::ofstream(run / "Player" / "playlists" / "config", std::ios::trunc);
        ASSERT_TRUE(RunsToTheEnd({"seed", run.string(), "0", "before", data}));
        EXPECT_EQ(Tree(run / "Player"), whole);
    }
}

}  // namespace
}  // namespace playlist_test
