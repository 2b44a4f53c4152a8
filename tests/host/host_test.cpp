// The home screen driven headless with the test item: the whole item protocol, a dialog with
// every control, a menu bar with its pop-up menu, message boxes, and broken items skipped.
// Screen coordinates: title bar 0..25, the home screen from y 26, its date line 24 high, so
// the item starts at y 50.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "HostRun.h"

namespace {

constexpr int kItemTop = 50;
constexpr int kWork = 26;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Host, ItemProtocolRefreshWatermarkTapsTimerThreadAndSelection) {
    HostRun run;
    const int status = run.Run({"--item", "Test=" TOVREL_TEST_ITEM},
                               "wait 1500\n"
                               "shot start.bmp\n"
                               "tap 20 70\n"
                               "wait 600\n"
                               "key down\n"
                               "wait 50\n"
                               "shot tapped.bmp\n"
                               "quit\n");
    ASSERT_EQ(status, 0) << run.Errors();
    // Created, asked for its height (40), erased with the watermark and painted.
    EXPECT_EQ(run.Pixel("start.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
    EXPECT_TRUE(IsWatermark(run.Pixel("start.bmp", 220, kItemTop + 20)));
    // Its timer ticked and the messages its thread posted all arrived, in order.
    EXPECT_EQ(run.Pixel("start.bmp", 48, kItemTop + 8), RGB(255, 255, 0));
    EXPECT_EQ(run.Pixel("start.bmp", 60, kItemTop + 8), RGB(255, 0, 255));
    // Below the 40-pixel item: the home screen's own watermark.
    EXPECT_TRUE(IsWatermark(run.Pixel("start.bmp", 20, kItemTop + 50)));

    // The tap reached the item as stylus messages; its true refresh answer made it 60 high.
    EXPECT_TRUE(Has(run.Errors(), "[message box] Test Item: Tapped")) << run.Errors();
    EXPECT_EQ(run.Pixel("tapped.bmp", 20, kItemTop + 20), RGB(0, 200, 0));
    EXPECT_TRUE(IsWatermark(run.Pixel("tapped.bmp", 220, kItemTop + 55)));
    // The down key moved the selection from the date line to the item.
    EXPECT_EQ(run.Pixel("tapped.bmp", 72, kItemTop + 8), RGB(0, 255, 255));
}

// Keys on the selected item: Enter is its action (not a navigation key), Up is offered to it
// first and, as it does not use it, moves the selection back to the date line.
TEST(Host, EnterIsTheSelectedItemsActionAndUpIsOfferedBeforeItMovesOn) {
    HostRun run;
    ASSERT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM},
                      "wait 300\nkey down\nwait 50\nshot selected.bmp\nkey enter\nwait 50\nkey up\nwait 50\n"
                      "shot up.bmp\nquit\n"),
              0)
        << run.Errors();
    const std::string errors = run.Errors();
    EXPECT_EQ(run.Pixel("selected.bmp", 72, kItemTop + 8), RGB(0, 255, 255));
    const auto action = errors.find("[message box] Test Item: Action 13");
    const auto up = errors.find("[message box] Test Item: Navigation 38");
    ASSERT_NE(action, std::string::npos) << errors;
    ASSERT_NE(up, std::string::npos) << errors;
    EXPECT_LT(action, up) << errors;
    EXPECT_FALSE(Has(errors, "Navigation 13")) << errors;
    EXPECT_NE(run.Pixel("up.bmp", 72, kItemTop + 8), RGB(0, 255, 255));
}

// A file the first run could not create is named, with the reason, where the user sees it;
// the next start creates it.
TEST(Host, AFileTheSeedingCouldNotCreateIsNamedAndSeededNextTime) {
    HostRun run;
    const std::filesystem::path blocker = run.Root() / "Player" / "skins" / "midnight.bmp.tmp" / "in-the-way";
    std::filesystem::create_directories(blocker);
    ASSERT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, "quit\n"), 0) << run.Errors();
    EXPECT_TRUE(
        Has(run.Errors(), "[message box] Tovrel Today: Some files of the player folder could not be created"))
        << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "midnight.bmp: Is a directory")) << run.Errors();
    EXPECT_FALSE(std::filesystem::exists(run.Root() / "Player" / "skins" / "midnight.bmp"));

    std::filesystem::remove_all(blocker.parent_path());
    ASSERT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, "quit\n"), 0) << run.Errors();
    EXPECT_FALSE(Has(run.Errors(), "could not be created")) << run.Errors();
    EXPECT_TRUE(std::filesystem::exists(run.Root() / "Player" / "skins" / "midnight.bmp"));
}

TEST(Host, ThePlayerShowsItsSkinInTheFirstFrame) {
    HostRun run;
    const std::string player = std::string(TOVREL_BIN_DIR) + "/../lib/libTovrelPlayer.so";
    ASSERT_EQ(run.Run({"--item", "Tovrel Player=" + player}, "shot first.bmp\nquit\n"), 0) << run.Errors();
    // The first refresh queries went out at once, not one per timer period: before anything
    // else ran, the item has started and taken the skin's height (80), not the 20 pixels of
    // its "Initializing" line with the watermark below.
    EXPECT_FALSE(IsWatermark(run.Pixel("first.bmp", 120, kItemTop + 60)));
    EXPECT_TRUE(IsWatermark(run.Pixel("first.bmp", 120, kItemTop + 90)));
}

// The first row at or below `from` in column x that is not the watermark, or -1.
int FirstNonWatermarkRow(const HostRun& run, const std::string& shot, int x, int from, int to) {
    for (int y = from; y < to; ++y) {
        if (!IsWatermark(run.Pixel(shot, x, y))) return y;
    }
    return -1;
}

TEST(Host, TheNoSoundCardLineIsThereFromTheStartSoNothingMovesAtTheFirstPlay) {
    HostRun run;
    // An ALSA configuration that names no device: "auto" finds no sound card.
    const auto alsa = run.Root() / "no-devices.conf";
    std::ofstream(alsa) << "\n";
    ASSERT_EQ(setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1), 0);
    const std::string player = std::string(TOVREL_BIN_DIR) + "/../lib/libTovrelPlayer.so";
    constexpr int kNoticeLine = 18;
    // The default skin's play button, 19 pixels into the item.
    const std::string play = "tap 54 " + std::to_string(kItemTop + kNoticeLine + 19) + "\n";
    const int status = run.Run({"--audio", "auto", "--item", "Tovrel Player=" + player},
                               "shot before.bmp\n" + play + "wait 1500\nshot after.bmp\nquit\n");
    unsetenv("ALSA_CONFIG_PATH");
    ASSERT_EQ(status, 0) << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "no sound card could be opened; playing silently")) << run.Errors();
    // Right of the texts: the item's top edge (its corner is rounded), below the notice line and
    // the same before and after the first play.
    const int top = FirstNonWatermarkRow(run, "before.bmp", 238, kItemTop, kItemTop + 60);
    EXPECT_GE(top, kItemTop + kNoticeLine);
    EXPECT_EQ(FirstNonWatermarkRow(run, "after.bmp", 238, kItemTop, kItemTop + 60), top);
    // The notice is written in its line from the start.
    bool red = false;
    for (int x = 6; x < 200 && !red; ++x) {
        for (int y = kItemTop; y < kItemTop + kNoticeLine && !red; ++y) {
            red = run.Pixel("before.bmp", x, y) == RGB(160, 0, 0);
        }
    }
    EXPECT_TRUE(red);
}

TEST(Host, DialogControlsMenuBarAndMessageBoxes) {
    HostRun run;
    const int w = kWork;
    const std::string script =
        "wait 400\n"
        "tap 120 70\n"  // opens the dialog
        "wait 100\n"
        "shot dialog.bmp\n"
        // list: rows from the top of the list at (4, 32); row 1 below row 0
        "tap 40 " +
        std::to_string(w + 32 + 6) +
        "\n"
        "wait 50\n"
        // edit, typed text, then the button
        "tap 40 " +
        std::to_string(w + 142) +
        "\n"
        "key text:Rock\n"
        "tap 160 " +
        std::to_string(w + 142) +
        "\n"
        "wait 50\n"
        // combo box: open its list, move the choice with the keys
        "tap 60 42\n"
        "wait 50\n"
        "key down\n"
        "key enter\n"
        "wait 50\n"
        // menu bar: Fill selects every row; the cross image button
        "tap 82 307\n"
        "wait 50\n"
        "tap 113 307\n"
        "wait 50\n"
        // the drop-down menu, its sub-menu, and its entry
        "tap 28 307\n"
        "wait 50\n"
        "shot menu.bmp\n"
        "tap 20 283\n"
        "wait 50\n"
        "tap 80 283\n"
        "wait 50\n"
        // the title bar's OK closes the dialog
        "tap 227 13\n"
        "wait 100\n"
        "shot closed.bmp\n"
        "quit\n";
    ASSERT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, script), 0) << run.Errors();
    const std::string& e = run.Errors();
    // Full screen, list colours, title bar with OK.
    EXPECT_EQ(run.Pixel("dialog.bmp", 150, w + 95), RGB(187, 245, 218));
    EXPECT_EQ(run.Pixel("dialog.bmp", 216, 13), RGB(255, 255, 255));
    EXPECT_TRUE(Has(e, "Test Item: Row 0 param 100")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Typed Rock")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Chose pear")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Selected 3")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Command 201")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Command 203")) << e;
    // The pop-up menu is drawn inside the screen, white above the menu bar.
    EXPECT_EQ(run.Pixel("menu.bmp", 20, 255), RGB(255, 255, 255));
    // After OK the home screen is back with the item.
    EXPECT_EQ(run.Pixel("closed.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
}

TEST(Host, DialogsDrivenByControlIdWithoutCoordinates) {
    HostRun run;
    const std::string script =
        "wait 400\n"
        "tap 120 70\n"  // opens the dialog
        "wait 100\n"
        "dialogs\n"
        "pick 1001 pear\n"
        "pickrow 1002 2\n"
        "pick 1002 Row 1\n"
        "type 1003 Rock and Roll\n"
        "command 1004\n"
        "command 202\n"
        "pick 1001 kiwi\n"
        "pickrow 1002 7\n"
        "dialogs\n"
        // nothing the user could reach carries 999
        "command 999\n"
        // a Yes/No question whose default is No, answered by default and then by the script
        "type 1003 ask\n"
        "command 1004\n"
        "answer 6\n"
        "command 1004\n"
        "answer yes\n"
        "quit\n";
    EXPECT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, script), 1);
    const std::string& e = run.Errors();
    EXPECT_TRUE(Has(e, "Test Item: Chose pear")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Row 2 param 102")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Row 1 param 101")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Typed Rock and Roll")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Command 202")) << e;
    EXPECT_TRUE(Has(e, "script line 11: combo box 1001 has no entry \"kiwi\"")) << e;
    EXPECT_TRUE(Has(e, "script line 12: list view 1002 has no row 7")) << e;
    EXPECT_TRUE(Has(e, "script line 14: no control, menu-bar button or menu entry with id 999")) << e;
    EXPECT_FALSE(Has(e, "Command 999")) << e;
    const auto no = e.find("Test Item: Answered 7");
    const auto yes = e.find("Test Item: Answered 6");
    EXPECT_NE(no, std::string::npos) << e;
    EXPECT_NE(yes, std::string::npos) << e;
    EXPECT_LT(no, yes) << e;
    EXPECT_TRUE(Has(e, "script line 19: no message box came for answer 6")) << e;
    const std::string listing =
        "dialog \"Item Dialog\" active\n"
        "  1001 combobox sel=\"banana\" items=\"Apple\",\"banana\",\"pear\"\n"
        "  1002 listview sel=-1 columns=\"First\",\"Second\" rows=\"Row 0\"|\"Second 0\";\"Row 1\"|\"Second "
        "1\";"
        "\"Row 2\"|\"Second 2\"\n"
        "  1003 edit \"\"\n"
        "  1004 button \"&Go\"\n"
        "  1005 static \"none\"\n";
    EXPECT_EQ(run.Output().substr(0, listing.size()), listing) << run.Output();
    EXPECT_TRUE(Has(run.Output(), "1001 combobox sel=\"pear\"")) << run.Output();
    EXPECT_TRUE(Has(run.Output(), "1002 listview sel=1 ")) << run.Output();
    EXPECT_TRUE(Has(run.Output(), "1003 edit \"Rock and Roll\"")) << run.Output();
}

TEST(Host, PlayerPlaylistNamedInCyrillicSurvivesARestart) {
    HostRun run;
    const std::vector<std::string> player = {"--item", "Tovrel Player=" TOVREL_PLAYER_LIBRARY, "--data-dir",
                                             TOVREL_SOURCE_DIR "/data"};
    // The skin's playlist button, in the default skin below the date line.
    const std::string openManager = "wait 1500\ntap 221 119\nwait 300\n";
    ASSERT_EQ(run.Run(player, openManager + "command 40039\n"
                                            "type 1008 Рок\n"
                                            "command 1009\n"
                                            "wait 100\n"
                                            "command 1\n"
                                            "wait 200\n"
                                            "quit\n"),
              0)
        << run.Errors();
    ASSERT_EQ(run.Run(player, openManager + "dialogs\nquit\n"), 0) << run.Errors();
    EXPECT_TRUE(Has(run.Output(), "1003 combobox sel=\"Рок.pl\" items=\"default.pl\",\"Рок.pl\"\n"))
        << run.Output();
    EXPECT_TRUE(std::filesystem::exists(run.Root() / "Player" / "playlists" / "Рок.pl"));
}

TEST(Host, BrokenItemsAreReportedAndSkipped) {
    HostRun run;
    const int status = run.Run(
        {"--item", "Missing=/nonexistent/libnothing.so", "--item", "NoEntry=" TOVREL_TEST_ITEM_NO_ENTRY,
         "--item", "NoWindow=" TOVREL_TEST_ITEM_NO_WINDOW, "--item", "Test=" TOVREL_TEST_ITEM},
        "wait 400\nshot s.bmp\n");
    ASSERT_EQ(status, 0) << run.Errors();
    const std::string& e = run.Errors();
    EXPECT_TRUE(Has(e, "item Missing skipped: cannot load")) << e;
    EXPECT_TRUE(Has(e, "item NoEntry skipped:") && Has(e, "has no InitializeCustomItem")) << e;
    EXPECT_TRUE(Has(e, "item NoWindow skipped:") && Has(e, "returned no window")) << e;
    // The good item still takes the first place under the date line.
    EXPECT_EQ(run.Pixel("s.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
}

TEST(Host, PlayerFolderOutsideTheDeviceRootIsRefused) {
    HostRun run;
    const int status = run.Run({"--player-dir", "/tmp", "--item", "Test=" TOVREL_TEST_ITEM}, "quit\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(Has(run.Errors(), "outside the device root")) << run.Errors();
}

TEST(Host, AnItemOfAnotherAutomationVersionIsShownButNotAutomated) {
    HostRun run;
    EXPECT_EQ(run.Run({"--item", "Old=" TOVREL_TEST_ITEM_OLD_AUTOMATION}, "wait 300\nshot s.bmp\n"), 0)
        << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "item Old: its automation is version 1, this host needs version 3"))
        << run.Errors();
    EXPECT_EQ(run.Pixel("s.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
}

TEST(Host, ASecondHostOnTheSamePlayerFolderIsRefused) {
    HostRun run;
    const std::filesystem::path lock = run.Root() / "Player" / ".tovrel-today.lock";
    // The first host holds the folder for two seconds, in the background.
    const std::filesystem::path script = run.Root().parent_path() / "first.txt";
    std::ofstream(script) << "wait 2000\nquit\n";
    const std::string first =
        "QT_QPA_PLATFORM=offscreen '" TOVREL_HOST_EXE "' --headless --audio null --device-root '" +
        run.Root().string() + "' --player-dir '" + (run.Root() / "Player").string() +
        "' --item 'Test=" TOVREL_TEST_ITEM "' --script '" + script.string() + "' >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(first.c_str()), 0);
    for (int waited = 0; waited < 5000; waited += 20) {
        std::ifstream in(lock);
        std::string pid;
        if (in >> pid && !pid.empty()) {
            break;
        }
        usleep(20000);
    }
    const int status = run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, "quit\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(Has(run.Errors(), "is in use by another tovrel-today (process ")) << run.Errors();
    // Once the first has gone, the folder is free again (the lock dies with its process).
    const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool free = false;
    for (int waited = 0; waited < 30000 && !free; waited += 50) {
        free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!free) {
            usleep(50000);
        }
    }
    close(fd);
    ASSERT_TRUE(free) << "the first host never ended";
    EXPECT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, "quit\n"), 0) << run.Errors();
}

}  // namespace

namespace {

// The manager's song list (1002) as the `dialogs` listing prints it.
std::string ManagerRows(const std::string& output) {
    const std::size_t at = output.rfind("1002 listview");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

}  // namespace

TEST(Host, KeysAndDropsReachThePlayerThroughItsAutomation) {
    HostRun run;
    std::filesystem::create_directories(run.Root() / "Drop" / "sub");
    for (const char* song : {"Morning Chords.mp3", "Bell Tones.wav"}) {
        std::filesystem::copy_file(std::string(TOVREL_SOURCE_DIR "/data/audio/") + song,
                                   run.Root() / "Drop" / song);
    }
    std::filesystem::copy_file(TOVREL_SOURCE_DIR "/data/audio/Little Melody.ogg",
                               run.Root() / "Drop" / "sub" / "Little Melody.ogg");
    std::ofstream(run.Root() / "Drop" / ".hidden.mp3") << "x";
    std::ofstream(run.Root() / "Drop" / "list.m3u") << "Bell Tones.wav\nhttp://example.com/x.mp3\n";
    const std::vector<std::string> player = {"--item", "Tovrel Player=" TOVREL_PLAYER_LIBRARY, "--data-dir",
                                             TOVREL_SOURCE_DIR "/data"};
    // L opens the manager; a folder dropped on the screen (here on the open manager) is
    // appended, walked in path order, and the manager's list shows it; so is a playlist's good
    // entry. Escape is left to the dialog.
    const std::string drop = "drop 120 150 " + (run.Root() / "Drop").string() + "\n";
    ASSERT_EQ(
        run.Run(player, "wait 1500\nkey l\nwait 200\ndialogs\n" + drop + "wait 200\ndialogs\ndrop 120 150 " +
                            (run.Root() / "Drop" / "list.m3u").string() + "\nwait 200\ndialogs\nquit\n"),
        0)
        << run.Errors();
    const std::string& out = run.Output();
    const std::size_t first = out.find("dialog ");
    ASSERT_NE(first, std::string::npos) << "L opened no dialog: " << out;
    const std::string before = ManagerRows(out.substr(0, out.find("dialog ", first + 1)));
    EXPECT_FALSE(Has(before, "Drop")) << before;
    const std::string after = ManagerRows(out);
    const std::string walked =
        "\"Bell Tones\"|\"\\Drop\\\";\"Morning Chords\"|\"\\Drop\\\";\"Little Melody\"|\"\\Drop\\sub\\\"";
    EXPECT_TRUE(Has(after, walked + ";\"Bell Tones\"|\"\\Drop\\\"")) << after;
    EXPECT_FALSE(Has(after, "hidden")) << after;
    EXPECT_TRUE(Has(run.Errors(), "http://example.com/x.mp3: not a local file")) << run.Errors();
}
