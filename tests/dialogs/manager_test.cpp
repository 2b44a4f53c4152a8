// The playlist manager end to end: opened from the skin, playlists chosen, songs tapped,
// edited and reordered, OK and Cancel, with the files on disk checked byte for byte.
#include <fstream>

#include "ManagerHost.h"
#include "TestSkin.h"
#include "dialogs/DialogIds.h"
#include "platform/automation.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "platform/ui.h"
#include "resources/Resources.h"

namespace dialogtest {
namespace {

// The settings file, relative to the player folder: OK and a confirmed delete rewrite it, while
// Cancel and playlist picks leave it alone.
const std::string kConfig = "playlists/config";

// bad.pl: a text file named notes.mp3 (current), then Morning Chords.
void WriteUnplayableFirst(const std::filesystem::path& root) {
    // Text under an audio extension, so the entry exists on disk but cannot be played.
    std::ofstream(root / "player" / "audio" / "notes.mp3", std::ios::binary) << "These are not sounds.\n";
    // Current index 0 points at notes.mp3, so any start from bad.pl meets the unplayable file
    // first.
    std::ofstream(root / "player" / "playlists" / "bad.pl", std::ios::binary)
        << LineForm({u"0", u"\\player\\audio\\notes.mp3", kMorning});
}

TEST_F(ManagerTest, OpensFromThePlaylistButtonWithTheCurrentPlaylistAndItsSongs) {
    OpenManager();
    // The missing file's row shows its full path under Song and the notice under Path, while the
    // available songs show a title and their folder; the selection starts at default.pl's current
    // entry 0.
    EXPECT_EQ(Dialogs(),
              "dialog \"Dialog\" active\n"
              "  1003 combobox sel=\"default.pl\" items=\"default.pl\",\"jazz.pl\",\"quiet.pl\"\n"
              "  1002 listview sel=0 columns=\"Song\",\"Path\" rows=\"Morning Chords\"|\"\\player\\audio\\\";"
              "\"Little Melody\"|\"\\player\\audio\\\";\"Bell Tones\"|\"\\player\\audio\\\";"
              "\"\\player\\audio\\gone.mp3\"|\"File Unavailable\"\n");
    // Full screen in the work area, one pixel taller, with OK in the title bar.
    HWND manager = GetActiveWindow();
    RECT place{};
    GetWindowRect(manager, &place);
    const RECT work = ui::WorkArea();
    EXPECT_EQ(place.top, work.top);
    EXPECT_EQ(place.bottom - place.top, work.bottom - work.top + 1);
    EXPECT_EQ(place.right - place.left, work.right - work.left);
    EXPECT_TRUE(ui::TitleBarHasOk());
    EXPECT_EQ(ui::TitleBarCaption(), u"Dialog");

    // The unavailable song carries icon 108; the others the shell's audio icon.
    HWND list = GetDlgItem(manager, IDC_PLAYLIST_LIST);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    // There is one image per row; index 3 belongs to the row of gone.mp3.
    ASSERT_EQ(ImageList_GetImageCount(images), 4);
    icons::UniqueIcon icon108 = resources::LoadIcon(IDI_PLAYER);
    icons::UniqueImageList reference(ImageList_Create(16, 16, ILC_MASK, 1, 0));
    ImageList_AddIcon(reference.get(), icon108.get());
    // Every pixel of that row's image must equal icon 108 added to a same-sized masked list, so
    // both images go through the same conversion.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(imagelists::PixelAt(images, 3, x, y), imagelists::PixelAt(reference.get(), 0, x, y));
        }
    }
    // One sample point is enough to show that an available row's image is not icon 108.
    EXPECT_NE(imagelists::PixelAt(images, 0, 2, 8), imagelists::PixelAt(reference.get(), 0, 2, 8));

    // On screen: the list's background below its rows, and the logo (bitmap 126) at (200, 3),
    // its dark disc and the note's head.
    RECT listPlace{};
    GetWindowRect(list, &listPlace);
    // Sampled 30 pixels above the list's bottom, below the four rows.
    EXPECT_EQ(ui::ScreenPixel(listPlace.left + 60, listPlace.bottom - 30), RGB(187, 245, 218));
    EXPECT_EQ(ui::ScreenPixel(place.left + 203, place.top + 18), RGB(0x1E, 0x3A, 0x5F));
    EXPECT_EQ(ui::ScreenPixel(place.left + 212, place.top + 24), RGB(0xF2, 0xF2, 0xE6));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, ChoosingAPlaylistWhilePlayingMovesPlaybackWithoutAMessage) {
    OpenManager();
    Command(ID_PLAY);
    EXPECT_EQ(Playing(), kMorning);

    // jazz.pl's stored current entry is 1, so playback moves to Little Melody and the list selects
    // row 1.
    Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
    EXPECT_EQ(Playing(), kMelody);  // jazz.pl's current entry
    EXPECT_NE(Dialogs().find("1002 listview sel=1 "), std::string::npos);

    // quiet.pl holds only the missing file, so playback stops and no box appears.
    Pick(IDC_PLAYLIST_COMBO, "quiet.pl");  // nothing playable there
    EXPECT_EQ(host->Status().playState, 0);
    EXPECT_TRUE(boxes.empty());
    // Only OK writes the choice.
    EXPECT_EQ(ReadPlayerFile(kConfig), kFirstConfig);
}

TEST_F(ManagerTest, TappingASongMakesItCurrentAndPlaysItOnlyWhilePlaying) {
    OpenManager();
    // While stopped, a tapped row becomes the current entry and the playlist file is rewritten at
    // once with 2 in its first line, but nothing starts.
    PickRow(IDC_PLAYLIST_LIST, 2);
    EXPECT_EQ(host->Status().playState, 0);
    EXPECT_EQ(host->Status().entry, 2);
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), LineForm({u"2", kMorning, kMelody, kBells, kGone}));

    Command(ID_PLAY);
    EXPECT_EQ(Playing(), kBells);
    Pick(IDC_PLAYLIST_LIST, "Little Melody");
    EXPECT_EQ(Playing(), kMelody);
    // An unavailable song becomes current, and playback stops.
    PickRow(IDC_PLAYLIST_LIST, 3);
    EXPECT_EQ(host->Status().playState, 0);
    EXPECT_EQ(host->Status().entry, 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, TheSelectionFollowsPlaybackToTheNextSong) {
    OpenManager();
    PickRow(IDC_PLAYLIST_LIST, 1);
    Command(ID_PLAY);
    ASSERT_EQ(Playing(), kMelody);
    // Waits, within a limit of 20000, for Little Melody to end on its own and the player to
    // advance to entry 2; the short run after it lets the list's selection catch up.
    ASSERT_TRUE(host->RunUntil([&] { return host->Status().entry == 2; }, 20000));
    host->Run(20);
    EXPECT_NE(Dialogs().find("1002 listview sel=2 "), std::string::npos) << Dialogs();
}

TEST_F(ManagerTest, EditsStopPlaybackFirstAndAreWrittenAtOnce) {
    struct Case {
        int command;
        std::vector<std::u16string> file;
        int selected;
    };
    const std::vector<Case> cases = {
        {ID_MOVE_UP, {u"0", kMelody, kMorning, kBells, kGone}, 0},
        {ID_MOVE_DOWN, {u"2", kMorning, kBells, kMelody, kGone}, 2},
        {ID_REMOVE_SONG, {u"1", kMorning, kBells, kGone}, 1},
    };
    // Saved before any case runs, so every case starts from the same file.
    const std::string start = ReadPlayerFile("playlists/default.pl");
    OpenManager();
    for (const Case& c : cases) {
        // The previous case's edit is undone on disk; switching to jazz.pl and back makes the
        // manager read the restored file.
        std::ofstream(host->root() / "player" / "playlists" / "default.pl", std::ios::binary) << start;
        Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
        Pick(IDC_PLAYLIST_COMBO, "default.pl");
        PickRow(IDC_PLAYLIST_LIST, 1);
        // Each case plays Little Melody at row 1, so every edit acts on the playing song.
        Command(ID_PLAY);
        ASSERT_EQ(Playing(), kMelody) << c.command;
        Command(c.command);
        EXPECT_EQ(host->Status().playState, 0) << c.command;
        // Move up takes Little Melody from row 1 to row 0 and it stays current, so the file starts
        // with 0; removing it instead leaves Bell Tones at row 1 as current.
        EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), LineForm(c.file)) << c.command;
        EXPECT_NE(Dialogs().find("1002 listview sel=" + std::to_string(c.selected) + " "), std::string::npos)
            << c.command;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, OkKeepsTheChoiceAndStartsPlaybackWhenStopped) {
    OpenManager();
    Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
    // OK closes the manager, starts jazz.pl at its current entry and writes the settings in line
    // form, replacing the single-byte form the host wrote.
    Command(IDOK);
    EXPECT_EQ(Dialogs(), "");
    EXPECT_EQ(Playing(), kMelody);
    EXPECT_EQ(ReadPlayerFile(kConfig), LineForm({u"jazz.pl", u"test.xml"}));

    // OK while playing keeps what plays.
    OpenManager();
    // Tapping row 0 while playing switches playback to Morning Chords.
    PickRow(IDC_PLAYLIST_LIST, 0);
    EXPECT_EQ(Playing(), kMorning);
    Command(IDOK);
    EXPECT_EQ(Playing(), kMorning);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, OkWithNothingPlayableStartsNothingAndSaysNothing) {
    OpenManager();
    Pick(IDC_PLAYLIST_COMBO, "quiet.pl");
    // The choice is written even though nothing in it can play.
    Command(IDOK);
    EXPECT_EQ(host->Status().playState, 0);
    EXPECT_EQ(ReadPlayerFile(kConfig), LineForm({u"quiet.pl", u"test.xml"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, CancelReturnsToThePlaylistOfTheSettingsFile) {
    OpenManager();
    Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
    // Cancel reloads default.pl, with four entries and Morning Chords current, and leaves config
    // as the host wrote it.
    Command(ID_MANAGER_CANCEL);
    EXPECT_EQ(Dialogs(), "");
    EXPECT_EQ(host->Status().entryCount, 4);
    EXPECT_EQ(std::u16string(host->Status().path), kMorning);
    EXPECT_EQ(ReadPlayerFile(kConfig), kFirstConfig);
}

TEST_F(ManagerTest, DeleteAsksFirstAndFallsBackToTheDefaultPlaylistWhichStays) {
    OpenManager();
    HWND manager = GetActiveWindow();
    Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
    // Unanswered, the question keeps the playlist: No is its default.
    Command(ID_PLAYLIST_DELETE);
    // With `answers` empty the hook returns IDNO for this box, so no file is removed.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Delete the playlist jazz.pl?");
    EXPECT_EQ(boxes[0].caption, u"Tovrel Player");
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(boxes[0].owner, manager);
    EXPECT_EQ(Playlists(), (std::vector<std::string>{"config", "default.pl", "jazz.pl", "quiet.pl"}));
    EXPECT_NE(Dialogs().find("1003 combobox sel=\"jazz.pl\""), std::string::npos);

    // Answered Yes, jazz.pl is deleted, the combo falls back to default.pl and the settings name
    // it.
    answers = {IDYES};
    Command(ID_PLAYLIST_DELETE);
    EXPECT_EQ(Playlists(), (std::vector<std::string>{"config", "default.pl", "quiet.pl"}));
    EXPECT_NE(Dialogs().find("1003 combobox sel=\"default.pl\" items=\"default.pl\",\"quiet.pl\"\n"),
              std::string::npos);
    EXPECT_EQ(ReadPlayerFile(kConfig), LineForm({u"default.pl", u"test.xml"}));

    // The default playlist is refused without a question.
    boxes.clear();
    // `boxes` was cleared, so this count covers only the refusal.
    Command(ID_PLAYLIST_DELETE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The default playlist cannot be deleted.");
    EXPECT_EQ(Playlists(), (std::vector<std::string>{"config", "default.pl", "quiet.pl"}));
}

TEST_F(ManagerTest, DeletingWhileTheDefaultPlaylistIsGoneCreatesItAndNeverWritesTheDeletedOne) {
    OpenManager();
    Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
    // Removed on disk while jazz.pl is still the chosen playlist.
    std::filesystem::remove(host->root() / "player" / "playlists" / "default.pl");
    answers = {IDYES};
    Command(ID_PLAYLIST_DELETE);
    EXPECT_EQ(Playlists(), (std::vector<std::string>{"config", "default.pl", "quiet.pl"}));
    // The recreated default playlist is only the current index 0 with no songs, which is what
    // LineForm({u"0"}) gives.
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), "0");
    EXPECT_NE(Dialogs().find("1003 combobox sel=\"default.pl\" items=\"default.pl\",\"quiet.pl\"\n"
                             "  1002 listview sel=-1 columns=\"Song\",\"Path\" rows=\n"),
              std::string::npos)
        << Dialogs();
    // Nothing left to tap or edit writes jazz.pl back.
    std::string error;
    // With no rows in the list, the automation pick itself fails.
    EXPECT_FALSE(ui::automation::PickRow(IDC_PLAYLIST_LIST, 0, error));
    // Move down and OK on the empty list must not bring jazz.pl back.
    Command(ID_MOVE_DOWN);
    Command(IDOK);
    EXPECT_FALSE(std::filesystem::exists(host->root() / "player" / "playlists" / "jazz.pl"));
    EXPECT_EQ(boxes.size(), 1u);  // the question only
}

TEST_F(ManagerTest, PlayOnTheSongThatPlaysKeepsItPlaying) {
    OpenManager();
    Command(ID_PLAY);
    PickRow(IDC_PLAYLIST_LIST, 1);  // playback switches to it
    ASSERT_EQ(Playing(), kMelody);
    // A restart would change trackNumber, so an unchanged count shows the running song was left
    // alone.
    const int tracks = host->Status().trackNumber;
    Command(ID_PLAY);
    host->Run(300);  // the end of a run opened over another would have arrived by now
    EXPECT_EQ(Playing(), kMelody);
    EXPECT_EQ(host->Status().entry, 1);
    EXPECT_EQ(host->Status().trackNumber, tracks);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, TheSkinShowsThePlayStateWhateverStartedOrStoppedIt) {
    // bad.pl's first song cannot be played: it is passed over without a tap on the skin.
    WriteUnplayableFirst(host->root());
    OpenManager();
    // In both playlists the playable song is Morning Chords: default.pl has it current, and bad.pl
    // reaches it by passing over notes.mp3.
    for (const std::string playlist : {"default.pl", "bad.pl"}) {
        Pick(IDC_PLAYLIST_COMBO, playlist);
        Command(ID_PLAY);
        ASSERT_EQ(Playing(), kMorning) << playlist;
        // The skin's play and stop images must follow starts and stops made from the manager, not
        // only those made on the skin.
        EXPECT_TRUE(host->AreaHas(shelltest::kPlayRect, shelltest::kPlayOn)) << playlist;
        EXPECT_FALSE(host->AreaHas(shelltest::kStopRect, shelltest::kStopOn)) << playlist;
        Command(ID_STOP);
        EXPECT_TRUE(host->AreaHas(shelltest::kStopRect, shelltest::kStopOn)) << playlist;
        EXPECT_FALSE(host->AreaHas(shelltest::kPlayRect, shelltest::kPlayOn)) << playlist;
    }
    // OK starts playback too.
    Command(IDOK);
    // bad.pl is still chosen and stopped, so OK starts it and passes over the unplayable first
    // song again.
    ASSERT_EQ(Playing(), kMorning);
    EXPECT_TRUE(host->AreaHas(shelltest::kPlayRect, shelltest::kPlayOn));
}

TEST_F(ManagerTest, TheCommandsActOnTheSongSelectedWithTheArrowKeys) {
    OpenManager();
    HWND manager = GetActiveWindow();
    // The list gets focus so that the arrow keys move its selection, here from row 0 to row 2.
    SetFocus(GetDlgItem(manager, IDC_PLAYLIST_LIST));
    ui::PressKey("down");
    ui::PressKey("down");
    host->Run(30);
    ASSERT_NE(Dialogs().find("1002 listview sel=2 "), std::string::npos) << Dialogs();
    Command(ID_PLAY);
    EXPECT_EQ(Playing(), kBells);

    ui::PressKey("up");
    host->Run(30);
    // Up moved the selection to Little Melody at row 1. Removing it stops Bell Tones, which
    // becomes current at index 1.
    Command(ID_REMOVE_SONG);
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), LineForm({u"1", kMorning, kBells, kGone}));
    EXPECT_EQ(host->Status().playState, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, AnUnplayableSongIsPassedOverWithTheReasonInTheTitleAndMarkedInTheList) {
    WriteUnplayableFirst(host->root());
    OpenManager();
    Pick(IDC_PLAYLIST_COMBO, "bad.pl");
    // Choosing bad.pl while stopped starts nothing, so the notice can only come from the Play
    // below.
    ASSERT_EQ(host->Status().playState, 0);
    // A title that starts scrolling begins with blanks, so title-coloured text at once is the
    // notice.
    Command(ID_PLAY);
    EXPECT_EQ(Playing(), kMorning);
    EXPECT_TRUE(host->AreaHas(shelltest::kTitleRect, shelltest::kTitleColor));
    // The unplayable row now shows its reason under Path, and the selection sits on the song that
    // plays.
    EXPECT_NE(
        Dialogs().find("1002 listview sel=1 columns=\"Song\",\"Path\" rows=\"notes\"|\"Cannot play: not "
                       "an audio file\";\"Morning Chords\"|\"\\player\\audio\\\"\n"),
        std::string::npos)
        << Dialogs();
    // ... and it carries icon 108, as unavailable songs do.
    HWND list = GetDlgItem(GetActiveWindow(), IDC_PLAYLIST_LIST);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    icons::UniqueIcon icon108 = resources::LoadIcon(IDI_PLAYER);
    icons::UniqueImageList reference(ImageList_Create(16, 16, ILC_MASK, 1, 0));
    ImageList_AddIcon(reference.get(), icon108.get());
    // Row 0's image matches icon 108 at the sample point, and row 1's does not.
    EXPECT_EQ(imagelists::PixelAt(images, 0, 2, 8), imagelists::PixelAt(reference.get(), 0, 2, 8));
    EXPECT_NE(imagelists::PixelAt(images, 1, 2, 8), imagelists::PixelAt(reference.get(), 0, 2, 8));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerTest, APlaylistThatCannotBeReadIsReportedAndTheDialogStaysUsable) {
    OpenManager();
    // The file is removed after the combo was filled, so picking it fails to read.
    std::filesystem::remove(host->root() / "player" / "playlists" / "jazz.pl");
    Pick(IDC_PLAYLIST_COMBO, "jazz.pl");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error reading playlist");
    // Going back to default.pl shows that the dialog still loads playlists after the error.
    Pick(IDC_PLAYLIST_COMBO, "default.pl");
    EXPECT_NE(Dialogs().find("\"Bell Tones\""), std::string::npos);

    // The whole playlists folder gone: reading reports, nothing is created outside it.
    std::filesystem::remove_all(host->root() / "player" / "playlists");
    // Reading quiet.pl from the removed folder fails as well.
    Pick(IDC_PLAYLIST_COMBO, "quiet.pl");
    Command(ID_PLAYLIST_CREATE);
    Type(IDC_PLAYLIST_NAME_EDIT, "Rock");
    // Done tries to write Rock.pl into the missing folder, and it reports an error instead of
    // creating the folder.
    Command(IDC_PLAYLIST_NAME_DONE);
    EXPECT_FALSE(std::filesystem::exists(host->root() / "player" / "playlists"));
    EXPECT_EQ(boxes.back().caption, u"Error writing playlist");
    // The playlist that could not be written is not current; the name dialog stays for another
    // try or a cancel.
    EXPECT_NE(Dialogs().find("dialog \"Playlist Name\" active"), std::string::npos);
    EXPECT_EQ(Dialogs().find("Rock.pl"), std::string::npos);
    // Cancel closes the name dialog, and the manager is active again.
    Command(IDCANCEL);
    EXPECT_NE(Dialogs().find("dialog \"Dialog\" active"), std::string::npos);
}

}  // namespace
}  // namespace dialogtest
