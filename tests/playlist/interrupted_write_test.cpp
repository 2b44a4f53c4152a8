// A writer killed at any moment leaves the playlist file holding the old or the new playlist.
// Runs a few kills by default; TOVREL_STRESS_ITERATIONS makes it run longer.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "PlaylistFixture.h"
#include "WriterVariants.h"
#include "playlist/PlaylistFile.h"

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

}  // namespace
}  // namespace playlist_test
