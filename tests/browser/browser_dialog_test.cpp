// The file browser and the skin chooser driven as a user drives them: the item on a stand-in home
// screen, the manager opened from the skin's playlist button, then the dialogs by control id.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ManagerHost.h"
#include "MessageBoxHook.h"
#include "TestSkin.h"
#include "lists/PlaylistText.h"
#include "platform/automation.h"
#include "platform/controls.h"
#include "platform/text.h"
#include "platform/today.h"
#include "platform/ui.h"
#include "playlist/PlaylistFile.h"

namespace browser_test {
namespace {

using dialogtest::kBells;
using dialogtest::kGone;
using dialogtest::kMelody;
using dialogtest::kMorning;

constexpr int kFolders = 1006;
constexpr int kFiles = 1007;
constexpr int kSkins = 1010;
constexpr int kAddSongs = 40034;
constexpr int kSelectAll = 40050;
constexpr int kSkinsMenu = 40051;

const std::u16string kRock = u"\\Storage Card\\Music\\Рок\\";

std::string Line(const std::string& listing, const std::string& start) {
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(start, 0) == 0) return line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

class ItemDialogsTest : public dialogtest::ManagerTest {
protected:
    // The line of a control in the `dialogs` listing ("  ID kind ..."), topmost dialog first.
    std::string Control(int id) const { return Line(Dialogs(), "  " + std::to_string(id) + " "); }
};

class BrowserDialogTest : public ItemDialogsTest {
protected:
    void SetUp() override {
        ItemDialogsTest::SetUp();
        const auto rock = host->root() / "Storage Card" / "Music" / "Рок";
        std::filesystem::create_directories(rock / "Live");
        const auto audio = host->root() / "player" / "audio";
        std::filesystem::copy_file(audio / "Morning Chords.mp3", rock / "Утро.mp3");
        std::filesystem::copy_file(audio / "Morning Chords.mp3", rock / ".MP3");
        std::filesystem::copy_file(audio / "Little Melody.ogg", rock / "melody.ogg");
        std::filesystem::copy_file(audio / "Bell Tones.wav", rock / "Bell Tones.wav");
        std::ofstream(rock / "notes.txt") << "not a song";
    }
};

// With the keyboard alone: arrows choose a row of the browser's list and Enter does what a tap
// does (opens a folder, adds a song), leaving the browser open; in the manager, Enter plays the
// song chosen with the arrows.
TEST_F(BrowserDialogTest, EnterInTheListsDoesWhatATapDoes) {
    OpenManager();
    Command(kAddSongs);
    Pick(kFolders, "Storage Card");
    Pick(kFolders, "Music");
    Pick(kFolders, "Рок");
    HWND browser = GetActiveWindow();
    HWND list = GetDlgItem(browser, kFiles);
    ASSERT_NE(list, nullptr);
    // Moves the list's selection to `row` with the arrow keys alone.
    const auto selectByKeys = [&](int row) {
        SetFocus(list);
        for (int presses = 0; presses < 12; ++presses) {
            const LRESULT at = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
            if (at == row) return;
            ASSERT_TRUE(ui::PressKey(at < row ? "down" : "up"));
        }
        FAIL() << "the arrows did not reach row " << row;
    };
    // Row 0 is the folder Live: Enter opens it.
    selectByKeys(0);
    ASSERT_TRUE(ui::PressKey("enter"));
    host->Run(50);
    EXPECT_EQ(Control(kFolders).rfind("  1006 combobox sel=\"Live\" ", 0), 0u) << Control(kFolders);
    Pick(kFolders, "One Level Up");
    boxes.clear();
    selectByKeys(3);  // Утро.mp3
    ASSERT_TRUE(ui::PressKey("enter"));
    host->Run(50);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"1 File(s) added to playlist successfully.");
    EXPECT_EQ(GetActiveWindow(), browser);  // Enter was the list's, not Done's
    EXPECT_NE(Control(1002).find("\"Утро\"|\"\\Storage Card\\Music\\Рок\\\""), std::string::npos)
        << Control(1002);

    Command(IDOK);  // back in the manager: Enter on the second song plays it
    host->Run(50);
    HWND songs = GetDlgItem(GetActiveWindow(), 1002);
    ASSERT_NE(songs, nullptr);
    SetFocus(songs);
    ASSERT_TRUE(ui::PressKey("up"));
    ASSERT_TRUE(ui::PressKey("up"));
    const LRESULT chosen = SendMessageW(songs, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    ASSERT_GE(chosen, 0);
    ASSERT_NE(chosen, host->Status().entry);  // the arrows moved off the current song
    ASSERT_TRUE(ui::PressKey("enter"));
    host->Run(200);
    EXPECT_EQ(host->Status().playState, 1);
    EXPECT_EQ(host->Status().entry, chosen);
    EXPECT_NE(GetActiveWindow(), nullptr);  // the manager stays open
    EXPECT_EQ(GetDlgItem(GetActiveWindow(), 1002), songs);
}

// Escape leaves each of the player's full-screen dialogs: the browser and the skin chooser close
// as their Done does, the manager as its menu's Cancel does.
TEST_F(BrowserDialogTest, EscapeLeavesEveryDialog) {
    OpenManager();
    HWND manager = GetActiveWindow();
    Command(kAddSongs);
    ASSERT_NE(GetActiveWindow(), manager);
    ASSERT_TRUE(ui::PressKey("escape"));
    host->Run(50);
    EXPECT_EQ(GetActiveWindow(), manager);
    Command(kSkinsMenu);
    ASSERT_NE(GetActiveWindow(), manager);
    ASSERT_TRUE(ui::PressKey("escape"));
    host->Run(50);
    EXPECT_EQ(GetActiveWindow(), manager);
    ASSERT_TRUE(ui::PressKey("escape"));
    host->Run(50);
    EXPECT_FALSE(IsWindow(manager));
}

TEST_F(BrowserDialogTest, WalksDownAndUpTapsAFileSelectsAllAndPlaysWhatItAdded) {
    OpenManager();
    Command(kAddSongs);
    EXPECT_EQ(Control(kFolders),
              "  1006 combobox sel=\"My Device\" items=\"My Device\",\"------------\",\"player\","
              "\"Storage Card\"");
    EXPECT_EQ(Control(kFiles), "  1007 listview sel=-1 columns=\"Col1\" rows=\"player\";\"Storage Card\"");
    Pick(kFolders, "Storage Card");
    Pick(kFolders, "Music");
    EXPECT_EQ(Control(kFolders),
              "  1006 combobox sel=\"Music\" items=\"Music\",\"One Level Up\",\"------------\",\"Рок\"");
    Pick(kFolders, "One Level Up");
    EXPECT_EQ(Control(kFolders),
              "  1006 combobox sel=\"Storage Card\" items=\"Storage Card\",\"One Level "
              "Up\",\"------------\",\"Music\"");
    Pick(kFolders, "------------");  // only puts the selection back
    EXPECT_EQ(Control(kFolders).rfind("  1006 combobox sel=\"Storage Card\" ", 0), 0u) << Control(kFolders);
    Pick(kFolders, "Music");
    Pick(kFolders, "Рок");
    EXPECT_EQ(Control(kFolders),
              "  1006 combobox sel=\"Рок\" items=\"Рок\",\"One Level Up\",\"------------\",\"Live\"");
    // The subfolder first; a file whose name starts with a dot is hidden.
    EXPECT_EQ(Control(kFiles),
              "  1007 listview sel=-1 columns=\"Col1\" rows=\"Live\";\"Bell Tones.wav\";"
              "\"melody.ogg\";\"Утро.mp3\"");

    // A tap adds the file at once: it becomes current, the manager shows it, nothing stays selected.
    boxes.clear();
    PickRow(kFiles, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"1 File(s) added to playlist successfully.");
    EXPECT_EQ(boxes[0].caption, u"Tovrel Player");
    EXPECT_EQ(Control(kFiles).rfind("  1007 listview sel=-1 ", 0), 0u) << Control(kFiles);
    EXPECT_NE(Control(1002).find("sel=4 "), std::string::npos) << Control(1002);
    EXPECT_NE(Control(1002).find("\"Утро\"|\"\\Storage Card\\Music\\Рок\\\""), std::string::npos);

    // "Select All": every playable file once, in list order, one message with the count.
    boxes.clear();
    Command(kSelectAll);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"3 File(s) added to playlist successfully.");
    EXPECT_EQ(Control(kFiles).rfind("  1007 listview sel=-1 ", 0), 0u);

    const std::vector<std::u16string> paths = {kMorning,
                                               kMelody,
                                               kBells,
                                               kGone,
                                               kRock + u"Утро.mp3",
                                               kRock + u"Bell Tones.wav",
                                               kRock + u"melody.ogg",
                                               kRock + u"Утро.mp3"};
    auto expected = std::make_unique<Playlist>();
    for (const auto& p : paths) {
        text::Copy(expected->entries[expected->count++].path, kTextBufferSize, p);
    }
    expected->current = 7;
    const std::string bytes = ReadPlayerFile("playlists/default.pl");
    EXPECT_EQ(bytes, PlaylistFileBytes(*expected));
    // Names above U+00FF are kept as marked UTF-8 lines; the ASCII ones as before.
    EXPECT_NE(bytes.find("\xEF\xBB\xBF" + text::Utf16ToUtf8(kRock + u"Утро.mp3")), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 4), dialogtest::LineForm({u"7", kMorning}).substr(0, 4));

    // Read again from the file (as after a restart), every added song is available.
    auto reread = std::make_unique<Playlist>();
    ASSERT_TRUE(ReadPlaylist(*reread, u"\\player\\playlists\\default.pl"));
    ASSERT_EQ(reread->count, 8);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(std::u16string(reread->entries[i].folder), kRock) << i;
    }

    // Done goes back to the manager; playing the current entry (the last added) plays the file.
    Command(IDOK);
    EXPECT_EQ(Line(Dialogs(), "  1006 "), "");
    const auto captures = host->root() / "captures";
    std::filesystem::create_directories(captures);
    host->CapturePerTrack(captures);
    // The capture backend plays as fast as it can: wait for the end rather than watch it play.
    Command(40007);  // the manager's play button
    ASSERT_TRUE(host->RunUntil(
        [&] { return std::filesystem::exists(captures / "track0.wav") && host->Status().playState == 0; },
        30000));
    // One track only: the last entry played, and the playlist ended after it.
    EXPECT_FALSE(std::filesystem::exists(captures / "track1.wav"));
    const shelltest::Pcm played = shelltest::ReadWav(captures / "track0.wav");
    const shelltest::Pcm reference = shelltest::DecodeWithEngine(
        host->root() / "Storage Card" / "Music" / "Рок" / "Утро.mp3", host->root());
    ASSERT_FALSE(reference.samples.empty());
    EXPECT_EQ(played.rate, reference.rate);
    EXPECT_TRUE(played.samples == reference.samples)
        << played.samples.size() << " samples played, " << reference.samples.size() << " decoded";
}

TEST_F(BrowserDialogTest, AFileRemovedAfterTheListingIsNotAdded) {
    OpenManager();
    Command(kAddSongs);
    Pick(kFolders, "Storage Card");
    Pick(kFolders, "Music");
    Pick(kFolders, "Рок");
    const std::string before = ReadPlayerFile("playlists/default.pl");
    std::filesystem::remove(host->root() / "Storage Card" / "Music" / "Рок" / "melody.ogg");
    boxes.clear();
    PickRow(kFiles, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"0 of 1 File(s) added to playlist. 1 file(s) no longer exist.");
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), before);
    // The list shows the folder as it is now.
    EXPECT_EQ(Control(kFiles),
              "  1007 listview sel=-1 columns=\"Col1\" rows=\"Live\";\"Bell Tones.wav\";"
              "\"Утро.mp3\"");
    // The whole folder goes: the browser shows the fixed entries and can still go up.
    std::filesystem::remove_all(host->root() / "Storage Card" / "Music");
    Command(kSelectAll);
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), before);
    Pick(kFolders, "One Level Up");
    EXPECT_EQ(Control(kFolders),
              "  1006 combobox sel=\"Music\" items=\"Music\",\"One Level Up\",\"------------\"");
    Pick(kFolders, "One Level Up");
    EXPECT_EQ(
        Control(kFolders),
        "  1006 combobox sel=\"Storage Card\" items=\"Storage Card\",\"One Level Up\",\"------------\"");
}

TEST_F(BrowserDialogTest, ATapOpensAFolderRowAndAddsAPlaylistsGoodEntries) {
    const auto rock = host->root() / "Storage Card" / "Music" / "Рок";
    std::ofstream(rock / "mix.m3u")
        << "#EXTM3U\n#EXTINF:3,Bells\nBell Tones.wav\nmissing.mp3\nhttp://example.com/a.mp3\n"
        << "../../../player/audio/Little Melody.ogg\n";
    OpenManager();
    Command(kAddSongs);
    const std::string before = ReadPlayerFile("playlists/default.pl");
    boxes.clear();
    PickRow(kFiles, 1);  // the folder "Storage Card": opened, nothing added
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Control(kFolders).rfind("  1006 combobox sel=\"Storage Card\" ", 0), 0u) << Control(kFolders);
    PickRow(kFiles, 0);  // Music
    PickRow(kFiles, 0);  // Рок
    EXPECT_EQ(Control(kFiles),
              "  1007 listview sel=-1 columns=\"Col1\" rows=\"Live\";\"Bell Tones.wav\";"
              "\"melody.ogg\";\"mix.m3u\";\"Утро.mp3\"");
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), before);
    PickRow(kFiles, 3);  // the playlist: its two good entries, in its order, saved once
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].text,
        u"2 File(s) added to playlist successfully. 2 entries of the playlist were left out (missing, not "
        u"local files, outside the device or not songs).");
    auto reread = std::make_unique<Playlist>();
    ASSERT_TRUE(ReadPlaylist(*reread, u"\\player\\playlists\\default.pl"));
    ASSERT_EQ(reread->count, 6);
    EXPECT_EQ(std::u16string(reread->entries[4].path), kRock + u"Bell Tones.wav");
    EXPECT_EQ(std::u16string(reread->entries[5].path), kMelody);
    // "Select All" adds the songs only: not the folder, not the playlist.
    boxes.clear();
    Command(kSelectAll);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"3 File(s) added to playlist successfully.");
}

// Songs given from outside (the home screen's command line, a drop, the bus) follow the
// browser's rules: its limit and its message when the playlist is full, one save; the first
// becomes current and plays, and the open manager shows them.
TEST_F(BrowserDialogTest, SongsFromOutsideFillThePlaylistAsTheBrowserDoesAndTheFirstPlays) {
    // Room for two more songs; the manager's choice of the playlist reads it again.
    auto full = std::make_unique<PlaylistContents>();
    for (; full->count < 997; ++full->count) {
        text::Copy(full->entries[static_cast<std::size_t>(full->count)].path, kTextBufferSize, kMorning);
    }
    ASSERT_TRUE(WritePlaylistContentsTo(*full, u"\\player\\playlists\\default.pl"));
    OpenManager();
    Pick(1003, "default.pl");
    const auto open = reinterpret_cast<TodayItemOpenFunction>(host->Export(kTodayItemOpenName));
    ASSERT_NE(open, nullptr);
    // A sound device of this test's own (an earlier test in the process may have left its
    // capture folder behind as the output).
    std::filesystem::create_directories(host->root() / "captures");
    host->CapturePerTrack(host->root() / "captures");
    const auto rock = host->root() / "Storage Card" / "Music" / "Рок";
    const std::string a = (rock / "melody.ogg").string();
    const std::string b = "file://" + (rock / "Bell Tones.wav").string();
    const std::string c = (rock / "Утро.mp3").string();
    const std::string bad = (rock / "notes.txt").string();
    const char* locations[] = {a.c_str(), bad.c_str(), b.c_str(), c.c_str()};
    std::vector<std::string> reported;
    boxes.clear();
    const int added = open(
        host->item(), locations, 4,
        [](void* into, const char* line) { static_cast<std::vector<std::string>*>(into)->push_back(line); },
        &reported);
    EXPECT_EQ(added, 2);
    ASSERT_EQ(boxes.size(), 1u) << text::Utf16ToUtf8(boxes.back().text);
    EXPECT_EQ(boxes[0].text,
              u"2 of 3 File(s) added to playlist. The playlist is full: it holds at most 999 songs.");
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("notes.txt: not a kind of file the player plays"), std::string::npos)
        << reported[0];
    auto reread = std::make_unique<Playlist>();
    ASSERT_TRUE(ReadPlaylist(*reread, u"\\player\\playlists\\default.pl"));
    ASSERT_EQ(reread->count, 999);
    EXPECT_EQ(reread->current, 997);
    EXPECT_EQ(std::u16string(reread->entries[997].path), kRock + u"melody.ogg");
    EXPECT_EQ(std::u16string(reread->entries[998].path), kRock + u"Bell Tones.wav");
    EXPECT_EQ(Playing(), kRock + u"melody.ogg");
    EXPECT_NE(Control(1002).find("sel=997 "), std::string::npos) << Control(1002).substr(0, 80);
    // Nothing playable: nothing changes, nothing is saved.
    const std::string before = ReadPlayerFile("playlists/default.pl");
    const char* none[] = {bad.c_str()};
    EXPECT_EQ(open(host->item(), none, 1, nullptr, nullptr), 0);
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), before);
}

class SkinDialogTest : public ItemDialogsTest {
protected:
    void SetUp() override {
        ItemDialogsTest::SetUp();
        const auto skins = host->root() / "player" / "skins";
        const auto shipped = std::filesystem::path(TOVREL_SOURCE_DIR) / "data" / "skins";
        std::filesystem::copy_file(shipped / "sunrise.xml", skins / "sunrise.xml");
        std::filesystem::copy_file(shipped / "sunrise.bmp", skins / "sunrise.bmp");
        std::ofstream(skins / "broken.xml") << "<Skin><Header id=\"100\">";
    }
    HWND SkinDialog() const {
        HWND active = GetActiveWindow();
        return GetDlgItem(active, kSkins) != nullptr ? active : nullptr;
    }
};

TEST_F(SkinDialogTest, ShowsTheSkinInUseAppliesAChoiceAtOnceAndRestartsTheItemOnOk) {
    OpenManager();
    Command(kSkinsMenu);
    ASSERT_NE(SkinDialog(), nullptr);
    EXPECT_EQ(Control(kSkins),
              "  1010 combobox sel=\"test.xml\" items=\"broken.xml\",\"sunrise.xml\",\"test.xml\"");
    host->Run(50);
    // The preview: the test skin's bitmap, top-left part of the background's size, at (0, 100).
    EXPECT_EQ(ui::WindowPixel(SkinDialog(), 0 + 1, 100 + 1), shelltest::kBackground);

    Pick(kSkins, "sunrise.xml");
    EXPECT_EQ(ReadPlayerFile("playlists/config"), dialogtest::LineForm({u"default.pl", u"sunrise.xml"}));
    host->Run(50);
    EXPECT_NE(ui::WindowPixel(SkinDialog(), 1, 101), shelltest::kBackground);
    // Until the restart the item keeps its height.
    EXPECT_EQ(host->record().cyp, DWORD(shelltest::kItemHeight));

    // A skin that cannot be loaded: the loader's message, the previous choice stays everywhere.
    boxes.clear();
    Pick(kSkins, "broken.xml");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"broken.xml");
    EXPECT_NE(Control(kSkins).find("sel=\"sunrise.xml\""), std::string::npos) << Control(kSkins);
    EXPECT_EQ(ReadPlayerFile("playlists/config"), dialogtest::LineForm({u"default.pl", u"sunrise.xml"}));

    Command(IDOK);
    EXPECT_EQ(SkinDialog(), nullptr);
    EXPECT_TRUE(host->Query());
    EXPECT_EQ(host->record().cyp, 104u);  // the sunrise skin's height
    EXPECT_EQ(ReadPlayerFile("playlists/config"), dialogtest::LineForm({u"default.pl", u"sunrise.xml"}));
}

// A choice that cannot be saved (the settings file's temporary place taken, as on a full disk)
// is used now and says it will not last.
TEST_F(SkinDialogTest, AChoiceThatCannotBeSavedSaysSo) {
    OpenManager();
    Command(kSkinsMenu);
    std::filesystem::create_directories(host->root() / "player" / "playlists" / "config.tmp" / "blocker");
    boxes.clear();
    Pick(kSkins, "sunrise.xml");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"could not be saved"), std::u16string::npos);
    EXPECT_EQ(ReadPlayerFile("playlists/config"), dialogtest::kFirstConfig);
    EXPECT_NE(Control(kSkins).find("sel=\"sunrise.xml\""), std::string::npos) << Control(kSkins);
}

// A skin whose XML loads but whose bitmap is missing fails late, after the layout was filled.
// Even with the skin in use gone from the folder (so it cannot be loaded again), the item and
// the preview keep it whole: while the loader's message is shown (its modal loop paints) and
// after it.
TEST_F(SkinDialogTest, ASkinThatFailsLateKeepsTheSkinInUseWholeWhileItsMessageShowsAndAfter) {
    const auto skins = host->root() / "player" / "skins";
    std::ifstream in(skins / "sunrise.xml");
    std::string xml(std::istreambuf_iterator<char>(in), {});
    xml.replace(xml.find("sunrise.bmp"), 11, "missing.bmp");
    std::ofstream(skins / "nobitmap.xml") << xml;

    OpenManager();
    Command(kSkinsMenu);
    ASSERT_NE(SkinDialog(), nullptr);
    std::filesystem::remove(skins / "test.xml");
    std::filesystem::remove(skins / "test.bmp");

    struct Seen {
        COLORREF item;
        COLORREF preview;
    };
    std::vector<Seen> seen;
    HWND dialog = SkinDialog();
    const msgbox::Handler recorder = testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
        boxes.push_back(box);
        // What a repaint during the box's modal loop shows.
        InvalidateRect(host->item(), nullptr, FALSE);
        UpdateWindow(host->item());
        InvalidateRect(dialog, nullptr, FALSE);
        UpdateWindow(dialog);
        seen.push_back({host->Pixel(1, 40), ui::WindowPixel(dialog, 1, 101)});
        return IDOK;
    });
    boxes.clear();
    Pick(kSkins, "nobitmap.xml");
    testsupport::SetMessageBoxHook(recorder);

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, u"nobitmap.xml");
    EXPECT_EQ(boxes[0].text.rfind(u"Cannot open the file ", 0), 0u);
    EXPECT_EQ(seen[0].item, shelltest::kBackground);
    EXPECT_EQ(seen[0].preview, shelltest::kBackground);
    EXPECT_EQ(boxes.size(), 1u);

    InvalidateRect(host->item(), nullptr, FALSE);
    host->Run(50);
    EXPECT_EQ(host->Pixel(1, 40), shelltest::kBackground);
    EXPECT_TRUE(host->AreaHas(shelltest::kStopRect, shelltest::kStopOn));
    EXPECT_EQ(ui::WindowPixel(SkinDialog(), 1, 101), shelltest::kBackground);
    EXPECT_NE(Control(kSkins).find("sel=\"test.xml\""), std::string::npos) << Control(kSkins);
    EXPECT_EQ(ReadPlayerFile("playlists/config"), dialogtest::kFirstConfig);

    Command(IDOK);
    EXPECT_TRUE(host->Query());
    EXPECT_EQ(host->record().cyp, DWORD(shelltest::kItemHeight));
    EXPECT_EQ(host->Pixel(1, 40), shelltest::kBackground);
}

// A new skin while a track plays: the skin chooser's OK gives the item the new height and
// nothing else. The track goes on where it was, and neither the settings nor the playlist are
// read again (here both files are gone, and the playlist file would name other songs).
TEST_F(SkinDialogTest, OkWhilePlayingKeepsTheTrackPlayingAndReadsNothingAgain) {
    host->Tap(shelltest::kPlayRect);
    ASSERT_TRUE(host->RunUntil([&] { return host->Status().elapsedMs >= 500; }, 5000));
    OpenManager();
    Command(kSkinsMenu);
    Pick(kSkins, "sunrise.xml");
    const TodayItemStatus before = host->Status();
    ASSERT_EQ(before.playState, 1);
    ASSERT_EQ(std::u16string(before.path), kMorning);
    const auto playlists = host->root() / "player" / "playlists";
    std::filesystem::remove(playlists / "config");
    std::ofstream(playlists / "default.pl", std::ios::binary)
        << dialogtest::LineForm({u"0", kBells, kMelody});

    boxes.clear();
    Command(IDOK);
    EXPECT_TRUE(host->Query());
    host->Run(200);
    EXPECT_EQ(host->record().cyp, 104u);
    EXPECT_TRUE(boxes.empty());
    const TodayItemStatus after = host->Status();
    EXPECT_EQ(after.playState, 1);
    EXPECT_EQ(std::u16string(after.path), kMorning);
    EXPECT_EQ(after.trackNumber, before.trackNumber);
    EXPECT_EQ(after.entryCount, before.entryCount);
    EXPECT_GE(after.elapsedMs, before.elapsedMs);
}

TEST_F(SkinDialogTest, OkWithoutAChoiceStillRestartsTheItem) {
    OpenManager();
    Command(kSkinsMenu);
    Command(IDOK);
    boxes.clear();
    EXPECT_TRUE(host->Query());
    EXPECT_EQ(host->record().cyp, DWORD(shelltest::kItemHeight));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadPlayerFile("playlists/config"), dialogtest::kFirstConfig);
}

}  // namespace
}  // namespace browser_test
