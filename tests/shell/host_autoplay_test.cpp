// The real home screen, headless and without a script: it presses play on the player, prints
// what plays, saves screenshots and ends with the playlist.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ItemHost.h"
#include "TestSkin.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

TEST(HostAutoplay, PlaysThePlaylistOnceThroughPrintingWhatPlays) {
    const fs::path root = fs::temp_directory_path() / ("tovrel-autoplay-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // A data folder like the installed one, with the test skin as the only skin.
    const fs::path data = root / "data";
    fs::create_directories(data / "playlists");
    fs::copy(fs::path(TOVREL_SOURCE_DIR) / "data" / "audio", data / "audio");
    fs::copy(fs::path(TOVREL_SOURCE_DIR) / "data" / "playlists", data / "playlists");
    // A short playlist (about 6 s): the shortest demo track twice.
    std::ofstream(data / "playlists" / "default.pl.in", std::ios::binary | std::ios::trunc)
        << "0\r\n%PLAYER_FOLDER%audio\\Bell Tones.wav\r\n%PLAYER_FOLDER%audio\\Bell Tones.wav";
    WriteTestSkin(data / "skins");
    fs::create_directories(root / "device");

    const fs::path output = root / "output.txt";
    const std::string command =
        "QT_QPA_PLATFORM=offscreen '" + (fs::path(TOVREL_BIN_DIR) / "tovrel-today").string() +
        "' --headless --audio null --device-root '" + (root / "device").string() + "' --player-dir '" +
        (root / "device" / "player").string() + "' --data-dir '" + data.string() +
        "' --item 'Tovrel Player=" + PluginPath().string() + "' --shots '" + (root / "shots").string() +
        "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream printed;
    printed << std::ifstream(output).rdbuf();
    EXPECT_EQ(status, 0) << printed.str();
    const std::string text = printed.str();
    const auto at = [&](const char* line) { return text.find(line); };
    // A WAV file has no tags: the entry's display name is what plays.
    ASSERT_NE(at("Playing 1/2: Bell Tones (\\player\\audio\\Bell Tones.wav)"), std::string::npos) << text;
    ASSERT_NE(at("Playing 2/2: Bell Tones"), std::string::npos) << text;
    EXPECT_LT(at("Playing 1/2"), at("Playing 2/2"));
    EXPECT_NE(at("the playlist has ended"), std::string::npos) << text;
    // One after a second, one every 3 s, and one at the end.
    EXPECT_TRUE(fs::exists(root / "shots" / "shot-000.png"));
    EXPECT_TRUE(fs::exists(root / "shots" / "shot-002.png"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace shelltest
