// The real home screen killed at moments of its first run, while it seeds the player folder and
// while the player plays: every file it leaves is whole, and the next start plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "ItemHost.h"
#include "TestSkin.h"

extern char** environ;

namespace shelltest {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the folder but temporary ones, by relative path, with its bytes.
// The player folder's files, less the ones whose bytes depend on the moment: the host's lock
// (its process id) and the resume file (the position reached; the next start must still play).
std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && entry.path().extension() != ".tmp" && name != ".tovrel-today.lock" &&
            name != "playlists/resume") {
            tree[name] = Bytes(entry.path());
        }
    }
    return tree;
}

class HostRuns {
public:
    HostRuns() : root_(fs::temp_directory_path() / ("tovrel-host-kill-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        // A data folder like the installed one, with the test skin and a one-song playlist.
        fs::create_directories(data() / "playlists");
        fs::copy(fs::path(TOVREL_SOURCE_DIR) / "data" / "audio", data() / "audio");
        fs::copy(fs::path(TOVREL_SOURCE_DIR) / "data" / "playlists", data() / "playlists");
        std::ofstream(data() / "playlists" / "default.pl.in", std::ios::binary | std::ios::trunc)
            << "0\r\n%PLAYER_FOLDER%audio\\Bell Tones.wav";
        WriteTestSkin(data() / "skins");
    }
    ~HostRuns() { fs::remove_all(root_); }

    fs::path data() const { return root_ / "data"; }

    // What the first run seeds for a file of the player folder, before the player touches it.
    std::string Seeded(const std::string& name) const {
        const fs::path from = data() / name;
        if (fs::exists(from)) return Bytes(from);
        std::string text = Bytes(data() / (name + ".in"));
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"%PLAYER_FOLDER%", "\\player\\"},
                                         {"%DEFAULT_SKIN%", "test.xml"}}) {
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        }
        return text;
    }
    fs::path PlayerFolder(const std::string& run) const { return root_ / run / "player"; }

    // Starts the host headless on the run's device root; its output goes to run/output.txt.
    pid_t Start(const std::string& run) const {
        fs::create_directories(root_ / run);
        std::vector<std::string> args = {(fs::path(TOVREL_BIN_DIR) / "tovrel-today").string(),
                                         "--headless",
                                         "--audio",
                                         "null",
                                         "--device-root",
                                         (root_ / run).string(),
                                         "--player-dir",
                                         PlayerFolder(run).string(),
                                         "--data-dir",
                                         data().string(),
                                         "--item",
                                         "Tovrel Player=" + PluginPath().string(),
                                         "--shots",
                                         (root_ / run / "shots").string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = (root_ / run / "output.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = 0;
        const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed ? -1 : child;
    }

    // Runs the host to its end; true when it played the playlist through.
    bool PlaysThrough(const std::string& run) const {
        const pid_t child = Start(run);
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return false;
        const std::string printed = Bytes(root_ / run / "output.txt");
        EXPECT_NE(printed.find("Playing 1/1"), std::string::npos) << printed;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
               printed.find("the playlist has ended") != std::string::npos;
    }

private:
    fs::path root_;
};

TEST(HostKilled, AtAnyMomentOfItsFirstRunLeavesWholeFilesAndTheNextStartPlays) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HostRuns runs;
    ASSERT_TRUE(runs.PlaysThrough("reference"));
    const std::map<std::string, std::string> whole = Tree(runs.PlayerFolder("reference"));
    ASSERT_TRUE(whole.count("playlists/config") && whole.count("playlists/default.pl"));

    // From inside the seeding to well into the song.
    for (const int ms : {2, 15, 60, 400, 1200}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        const std::string run = "run-" + std::to_string(ms);
        const pid_t child = runs.Start(run);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Each file as seeded, or as the player saved it since (it rewrites its playlist).
        for (const auto& [name, bytes] : Tree(runs.PlayerFolder(run))) {
            ASSERT_TRUE(whole.count(name)) << name;
            EXPECT_TRUE(bytes == whole.at(name) || bytes == runs.Seeded(name)) << name << " is not whole";
        }
        EXPECT_TRUE(runs.PlaysThrough(run));
        EXPECT_EQ(Tree(runs.PlayerFolder(run)), whole);
    }
}

}  // namespace
}  // namespace shelltest
