// The host's command line, item list, script parsing and player folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "HostOptions.h"
#include "OpenLocations.h"
#include "PlayerFolder.h"
#include "ScriptRunner.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace fs = std::filesystem;

// ParseOptions returns an empty string on success and a non-empty reason otherwise. An item value
// is split at its '=' into a name, which may hold spaces, and a path. The screen value is split at
// 'x' into width and height.
TEST(HostOptions, ParsesEveryOptionAndRefusesBadValues) {
    host::HostOptions o;
    ASSERT_EQ(host::ParseOptions({"--item", "A B=/x/a.so", "--screen", "320x480", "--scale", "1",
                                  "--headless", "--script", "s.txt", "--audio", "file:/tmp/o.wav"},
                                 o),
              "");
    ASSERT_EQ(o.items.size(), 1u);
    EXPECT_EQ(o.items[0].name, "A B");
    EXPECT_EQ(o.items[0].path, "/x/a.so");
    EXPECT_EQ(o.screenWidth, 320);
    EXPECT_EQ(o.screenHeight, 480);
    EXPECT_EQ(o.scale, 1);
    EXPECT_TRUE(o.headless);

    // Each entry must be refused on its own: an item with no '=', a backslash in the item name, a
    // 10x10 screen, a screen with one number, scale 9, script "s", an unknown flag, and --audio
    // with no value after it.
    const std::vector<std::vector<std::string>> bad = {
        {"--item", "noequals"}, {"--item", "a\\b=/x.so"}, {"--screen", "10x10"}, {"--screen", "240"},
        {"--scale", "9"},       {"--script", "s"},        {"--bogus"},           {"--audio"}};
    for (const auto& args : bad) {
        // A fresh HostOptions for each case, so nothing set by an earlier case can affect the
        // result.
        host::HostOptions other;
        EXPECT_NE(host::ParseOptions(args, other), "") << args[0];
    }
}

TEST(HostOptions, FilesFoldersAndUrisAreSongsToOpen) {
    host::HostOptions o;
    ASSERT_EQ(
        host::ParseOptions({"a.mp3", "--headless", "Music", "--", "-odd.mp3", "file:///m/b%20c.ogg"}, o), "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.open, (std::vector<std::string>{"a.mp3", "Music", "-odd.mp3", "file:///m/b%20c.ogg"}));
    // Made absolute against the starting folder, so that a running screen can be given them.
    EXPECT_EQ(host::AbsoluteLocations(o.open, "/home/u"),
              (std::vector<std::string>{"/home/u/a.mp3", "/home/u/Music", "/home/u/-odd.mp3",
                                        "file:///m/b%20c.ogg"}));
    EXPECT_EQ(host::AbsoluteLocations({"/abs/x.wav", "../up.mp3", "a/b://c"}, "/home/u"),
              (std::vector<std::string>{"/abs/x.wav", "/home/up.mp3", "/home/u/a/b:/c"}));
}

TEST(HostOptions, ConfigFileListsItemsAndReportsBadLines) {
    const fs::path dir = fs::temp_directory_path() / "tovrel-host-config";
    fs::create_directories(dir);
    std::ofstream(dir / "today.conf") << "# items\n\nPlayer=lib/p.so\nbroken line\nOther = /abs/o.so\n";
    std::vector<std::string> problems;
    const auto items = host::ReadItemConfig(dir / "today.conf", problems);
    ASSERT_EQ(items.size(), 2u);
    // A relative item path is resolved against the folder holding the config file, not the working
    // folder.
    EXPECT_EQ(items[0].path, dir / "lib/p.so");
    EXPECT_EQ(items[1].name, "Other");
    EXPECT_EQ(items[1].path, "/abs/o.so");
    ASSERT_EQ(problems.size(), 1u);
    // The problem carries the line number, and comment and blank lines are counted, so the broken
    // line reports ":4:".
    EXPECT_NE(problems[0].find(":4:"), std::string::npos);
    fs::remove_all(dir);
}

TEST(HostScript, ParsesCommandsAndNamesTheBadLine) {
    std::vector<host::ScriptCommand> commands;
    std::string error;
    // Six lines give five commands because the comment line is dropped. "shot" keeps the rest of
    // its line, so "a b.png" is one argument with its space.
    ASSERT_TRUE(host::ParseScript("# c\ntap 1 2\nkey text:Rock\nwait 10\nshot a b.png\nquit\n", "s", commands,
                                  error));
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].kind, host::ScriptCommand::Kind::Tap);
    EXPECT_EQ(commands[3].argument, "a b.png");
    // Dialog commands: the text is the rest of the line, spaces kept.
    commands.clear();
    ASSERT_TRUE(host::ParseScript(
        "command 40005\npick 1003 my list.pl\npickrow 1002 3\ntype 1008 \ntype 1008 a b\ndialogs\nanswer 7\n"
        "answer yes\n",
        "s", commands, error));
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_EQ(commands[0].kind, host::ScriptCommand::Kind::Command);
    EXPECT_EQ(commands[0].x, 40005);
    EXPECT_EQ(commands[1].argument, "my list.pl");
    EXPECT_EQ(commands[2].y, 3);
    // "type 1008 " with a trailing space yields an empty argument; "type x" further down is
    // refused because the id is not a number.
    EXPECT_EQ(commands[3].argument, "");
    EXPECT_EQ(commands[4].argument, "a b");
    EXPECT_EQ(commands[5].kind, host::ScriptCommand::Kind::Dialogs);
    EXPECT_EQ(commands[6].kind, host::ScriptCommand::Kind::Answer);
    // "answer" takes a number or a word: 7 equals IDNO and "yes" maps to IDYES. The numbers 3 and
    // "maybe" are refused, and so is a second argument.
    EXPECT_EQ(commands[6].x, IDNO);
    EXPECT_EQ(commands[7].x, IDYES);
    for (const char* bad : {"tap 1\n", "wait -4\n", "fly 1 2\n", "move 1 2 3\n", "shot\n", "command\n",
                            "command 1 2\n", "pick 1003\n", "pickrow 1002\n", "pickrow 1002 -1\n", "type x\n",
                            "answer\n", "answer 3\n", "answer maybe\n", "answer 6 7\n"}) {
        commands.clear();
        EXPECT_FALSE(host::ParseScript(std::string("wait 1\n") + bad, "s", commands, error)) << bad;
        EXPECT_NE(error.find("s:2:"), std::string::npos) << error;
    }
}

TEST(PlayerFolder, SeedsWhatIsMissingNeverOverwritesAndRefusesAFolderOutsideTheRoot) {
    const fs::path root = fs::temp_directory_path() / "tovrel-host-seed";
    // Clearing the root first means every file found afterwards was made by this run.
    fs::remove_all(root);
    fs::create_directories(root / "Player" / "playlists");
    // A file the user already has; the checks below show seeding leaves it untouched.
    std::ofstream(root / "Player" / "playlists" / "config") << "mine";
    files::SetDeviceRoot(root);
    host::PlayerFolder folder;
    ASSERT_EQ(host::PreparePlayerFolder(root / "Player", TOVREL_SOURCE_DIR "/data", folder), "");
    // The player folder is reported relative to the device root, in backslash form with a trailing
    // backslash.
    EXPECT_EQ(folder.devicePath, u"\\Player\\");
    EXPECT_TRUE(fs::exists(root / "Player" / "help" / "TovrelPlayer.htm"));
    EXPECT_TRUE(fs::exists(root / "Player" / "audio" / "Morning Chords.mp3"));
    std::ifstream playlist(root / "Player" / "playlists" / "default.pl", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(playlist)), std::istreambuf_iterator<char>());
    // The seeded playlist points at the songs by their device path, not the host path.
    EXPECT_NE(text.find("\\Player\\audio\\"), std::string::npos);
    std::ifstream config(root / "Player" / "playlists" / "config");
    std::string kept;
    std::getline(config, kept);
    EXPECT_EQ(kept, "mine");

    const std::string outside = host::PreparePlayerFolder(fs::temp_directory_path() / "tovrel-elsewhere",
                                                          TOVREL_SOURCE_DIR "/data", folder);
    EXPECT_NE(outside.find("outside the device root"), std::string::npos);
    // A refused folder is not created at all.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "tovrel-elsewhere"));
    fs::remove_all(root);
}

// A disk that fills during the first run's seeding (here a limit on the size of a file this
// process may write): each file that could not be created is named with the reason, none is
// left cut short, and the next start seeds them.
TEST(PlayerFolder, AFullDiskNamesEachFileAndTheNextStartSeedsIt) {
    const fs::path root = fs::temp_directory_path() / "tovrel-host-full";
    fs::remove_all(root);
    fs::create_directories(root);
    files::SetDeviceRoot(root);
    const fs::path skin = root / "Player" / "skins" / "midnight.bmp";
    host::PlayerFolder folder;
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before {};
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the process.
        sigaction(SIGXFSZ, &ignore, &before);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // 20000 bytes lets the small files through and makes every larger one fail partway.
        small.rlim_cur = 20000;  // the bitmaps and songs are larger
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string problem =
            host::PreparePlayerFolder(root / "Player", TOVREL_SOURCE_DIR "/data", folder);
        // Both the limit and the signal handler are restored right away, so the later writes in
        // this test run without them.
        setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &before, nullptr);
        // Files that could not be written do not make the call fail; they are listed in
        // folder.unseeded instead.
        EXPECT_EQ(problem, "");
    }
    // "cannot create " is 14 characters and ": " is 2 more, so a length above path + 16 proves a
    // non-empty reason follows the path.
    const auto named = [&](const fs::path& file) {
        for (const std::string& p : folder.unseeded) {
            if (p.find("cannot create " + file.string() + ": ") == 0 &&
                p.size() > file.string().size() + 16) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(named(skin)) << ::testing::PrintToString(folder.unseeded);
    EXPECT_TRUE(named(root / "Player" / "audio" / "Bell Tones.wav"))
        << ::testing::PrintToString(folder.unseeded);
    EXPECT_FALSE(fs::exists(skin));
    // A failed copy leaves neither a cut-short file nor its ".tmp" file behind.
    EXPECT_FALSE(fs::exists(skin.string() + ".tmp"));
    EXPECT_TRUE(fs::exists(root / "Player" / "playlists" / "default.pl"));  // the small files made it

    // A second run without the limit writes only what is still missing and clears the list. The
    // size check shows the skin is now complete.
    ASSERT_EQ(host::PreparePlayerFolder(root / "Player", TOVREL_SOURCE_DIR "/data", folder), "");
    EXPECT_TRUE(folder.unseeded.empty()) << ::testing::PrintToString(folder.unseeded);
    EXPECT_EQ(fs::file_size(skin),
              fs::file_size(fs::path(TOVREL_SOURCE_DIR) / "data" / "skins" / "midnight.bmp"));
    fs::remove_all(root);
}
