// Creating playlists with the playlist name dialog: the new playlist on disk and current, the
// names refused, and names in other scripts.
#include <fstream>

#include "ManagerHost.h"
#include "dialogs/DialogIds.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace dialogtest {
namespace {

const std::string kNoName = "Error: No playlist name entered or playlist already exists.";

class PlaylistNameTest : public ManagerTest {
protected:
    void OpenNameDialog() {
        OpenManager();
        Command(ID_PLAYLIST_CREATE);
    }
    void Create(const std::string& name) {
        Type(IDC_PLAYLIST_NAME_EDIT, name);
        Command(IDC_PLAYLIST_NAME_DONE);
    }
};

TEST_F(PlaylistNameTest, CreatesTheEmptyPlaylistAndMakesItCurrent) {
    OpenNameDialog();
    EXPECT_NE(Dialogs().find("dialog \"Playlist Name\" active\n"
                             "  -1 static \"Enter a playlist name:\"\n"
                             "  1008 edit \"\"\n"
                             "  1009 button \"Done\"\n"),
              std::string::npos);
    EXPECT_TRUE(ui::IsSipUp());
    Create("Rock");
    EXPECT_EQ(ReadPlayerFile("playlists/Rock.pl"), "0");
    EXPECT_EQ(ReadPlayerFile("playlists/config"), LineForm({u"Rock.pl", u"test.xml"}));
    EXPECT_EQ(Dialogs(),
              "dialog \"Dialog\" active\n"
              "  1003 combobox sel=\"Rock.pl\" items=\"default.pl\",\"jazz.pl\",\"quiet.pl\",\"Rock.pl\"\n"
              "  1002 listview sel=-1 columns=\"Song\",\"Path\" rows=\n");
    EXPECT_FALSE(ui::IsSipUp());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaylistNameTest, CreatingWhilePlayingStopsWithoutAMessage) {
    OpenManager();
    Command(ID_PLAY);
    ASSERT_EQ(Playing(), kMorning);
    Command(ID_PLAYLIST_CREATE);
    Create("Rock");
    EXPECT_EQ(host->Status().playState, 0);
    EXPECT_EQ(host->Status().entryCount, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaylistNameTest, RefusesTakenEmptyAndUnusableNamesAndCreatesNothing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"JAZZ", kNoName},
        {"", kNoName},
        {"a/b", "cannot contain"},
        {"..\\notes", "cannot contain"},
        {"x:y", "cannot contain"},
        {"what?", "cannot contain"},
        {"say \"hi\"", "cannot contain"},
        {"a|b", "cannot contain"},
        {"tab\there", "cannot contain"},
        {"...", "only dots or spaces"},
        {"   ", "only dots or spaces"},
        // "\player\playlists\" + 240 characters + ".pl" is past the 259 of a path.
        {std::string(240, 'a'), "too long"},
        // 160 UTF-16 units, but 323 bytes with ".pl": more than a file name holds.
        {[] {
             std::string emoji;
             for (int i = 0; i < 80; ++i) emoji += "\xF0\x9F\x8E\xB5";
             return emoji;
         }(),
         "too long"},
    };
    OpenNameDialog();
    const auto before = Playlists();
    for (const auto& [name, message] : cases) {
        boxes.clear();
        Create(name);
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_NE(text::Utf16ToUtf8(boxes[0].text).find(message), std::string::npos) << name;
        EXPECT_EQ(boxes[0].caption, u"Tovrel Player");
        EXPECT_EQ(boxes[0].owner, GetActiveWindow()) << name;  // the name dialog, still open
        EXPECT_NE(Dialogs().find("dialog \"Playlist Name\" active"), std::string::npos) << name;
    }
    EXPECT_EQ(Playlists(), before);
    EXPECT_EQ(ReadPlayerFile("playlists/config"), kFirstConfig);
    // The longest name that fits is taken whole.
    boxes.clear();
    Create(std::string(238, 'b'));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadPlayerFile("playlists/" + std::string(238, 'b') + ".pl"), "0");
    Command(ID_PLAYLIST_CREATE);
    // Cancel closes it and lowers the panel.
    Command(IDCANCEL);
    EXPECT_EQ(Dialogs().find("Playlist Name"), std::string::npos);
    EXPECT_FALSE(ui::IsSipUp());
}

TEST_F(PlaylistNameTest, ClosingTheManagerClosesItAndLowersThePanel) {
    OpenManager();
    HWND manager = GetActiveWindow();
    Command(ID_PLAYLIST_CREATE);
    ASSERT_TRUE(ui::IsSipUp());
    PostMessageW(manager, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    host->Run(30);
    EXPECT_EQ(Dialogs(), "");
    EXPECT_FALSE(ui::IsSipUp());
}

TEST_F(PlaylistNameTest, NamesInOtherScriptsAreCreatedAndReadBack) {
    for (const std::string name : {"Рок", "音楽"}) {
        OpenNameDialog();
        Create(name);
        EXPECT_EQ(ReadPlayerFile("playlists/" + name + ".pl"), "0") << name;
        // The settings file holds the name in UTF-8 after its mark.
        EXPECT_EQ(ReadPlayerFile("playlists/config"),
                  "\xEF\xBB\xBF" + name + ".pl\r\n" + LineForm({u"test.xml"}))
            << name;
        Command(IDOK);
        // Opened again, the manager shows it current: the settings read back the same name.
        OpenManager();
        EXPECT_NE(Dialogs().find("sel=\"" + name + ".pl\""), std::string::npos) << name;
        Command(ID_MANAGER_CANCEL);
    }
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace dialogtest
