// The browser's walk: paths, folder box choices, the history, and the two listing passes over a
// real folder tree under a temporary device root.
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "BrowserFixture.h"
#include "dialogs/FileBrowserFolder.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "skin/SkinFiles.h"

namespace browser_test {
namespace {

// These are the same ids the browser dialog uses for its folder box and file list. Here they only
// locate the controls in the template below.
constexpr int kBox = 1006;
constexpr int kList = 1007;

// Answers the file list's questions for its rows, as the browser dialog does.
INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM lParam) {
    // Every message gets through the null check: lParam is only read as a header after the message
    // is known to be WM_NOTIFY.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The list is LVS_OWNERDATA, so its rows hold no text of their own. Without this answer,
    // ListTexts and the item queries below would see empty rows.
    if (message == WM_NOTIFY && header != nullptr && header->code == LVN_GETDISPINFOW) {
        AnswerFileRow(*reinterpret_cast<NMLVDISPINFOW*>(header));
    }
    return FALSE;
}

// A drop-down combobox for the folder choices and a virtual small-icon list for the rows, laid out
// like the browser's.
const DialogItemTemplate kItems[] = {
    {WC_COMBOBOXW, nullptr, kBox, CBS_DROPDOWNLIST | WS_VSCROLL, 0, 20, 137, 66, 0},
    {WC_LISTVIEWW, nullptr, kList, LVS_SMALLICON | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 31, 136, 123, 0},
};
// The dialog is created visible, so the controls are real and can paint. The item count of 2
// matches kItems.
const DialogTemplate kTemplate = {u"Dialog", WS_POPUP | WS_VISIBLE, 0, 0, 140, 156, u"System", 8, kItems, 2,
                                  0};

// Picks the folder name when folder is true, and otherwise the path that holds that folder.
std::u16string S(const BrowserState& s, bool folder) {
    return folder ? std::u16string(s.browserFolder) : std::u16string(s.browserPath);
}

// The path is the parent folder and the folder is the name chosen within it. At the root the two
// join without a doubled backslash ("\\" and "Storage Card" give "\\Storage Card"). An empty
// folder at the root leaves "\\", so the file path becomes "\\a.mp3".
TEST(BrowserPaths, FolderAndFilePathsAtTheRootAndBelow) {
    struct Case {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* folderPath;
        const char16_t* filePath;  // of a.mp3
    };
    const Case cases[] = {
        {u"\\", u"", u"\\", u"\\a.mp3"},
        {u"\\", u"Storage Card", u"\\Storage Card", u"\\Storage Card\\a.mp3"},
        {u"\\Storage Card", u"Music", u"\\Storage Card\\Music", u"\\Storage Card\\Music\\a.mp3"},
        {u"\\Storage Card\\Music", u"Рок", u"\\Storage Card\\Music\\Рок",
         u"\\Storage Card\\Music\\Рок\\a.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserFolderPath(c.path, c.folder), c.folderPath);
        BrowserState state;
        ResetBrowser(state);
        text::Copy(state.browserPath, kTextBufferSize, c.path);
        text::Copy(state.browserFolder, kTextBufferSize, c.folder);
        EXPECT_EQ(BrowserFilePath(state, u"a.mp3"), c.filePath);
    }
}

// Only the text after the last dot counts, in any case. ".MP3" is a playable name even though the
// listing hides it. "mp3" has no dot, and "a.opus.part" ends in another extension.
TEST(BrowserPaths, PlayableNamesWithoutRegardToCase) {
    for (const char16_t* yes :
         {u"a.mp3", u"B.MP3", u".MP3", u"c.Ogg", u"d.oga", u"e.WAV", u"x.y.wav", u"f.flac", u"g.Opus"}) {
        EXPECT_TRUE(IsPlayableFileName(yes)) << text::Utf16ToUtf8(yes);
    }
    for (const char16_t* no :
         {u"notes.txt", u"a.mp3.txt", u"mp3", u"a.mp4", u"a.wma", u"a.fla", u"a.opus.part", u""}) {
        EXPECT_FALSE(IsPlayableFileName(no)) << text::Utf16ToUtf8(no);
    }
}

// Each step is a choice in the folder box as ListFolder fills it at the shown folder.
TEST(BrowserPaths, FolderChoicesWalkDownAndUp) {
    // index and text are what the user picked; path, folder and depth are the state after the
    // pick. The history entry at the new depth must equal that state, because One Level Up returns
    // to it.
    struct Step {
        int index;
        const char16_t* text;
        FolderChoice result;
        const char16_t* path;
        const char16_t* folder;
        int depth;
    };
    // At the root the box holds My Device (0), the separator (1) and subfolders from 2. Below the
    // root it holds the current folder (0), One Level Up (1), the separator (2) and subfolders
    // from 3. The same text gives different results at different indices, so the position decides
    // the choice.
    const Step steps[] = {
        {0, u"My Device", FolderChoice::Nothing, u"\\", u"", 0},
        {1, u"------------", FolderChoice::ResetSelection, u"\\", u"", 0},
        {-1, u"", FolderChoice::Nothing, u"\\", u"", 0},
        {2, u"Storage Card", FolderChoice::Changed, u"\\", u"Storage Card", 1},
        {0, u"Storage Card", FolderChoice::Nothing, u"\\", u"Storage Card", 1},
        {2, u"------------", FolderChoice::ResetSelection, u"\\", u"Storage Card", 1},
        {3, u"Music", FolderChoice::Changed, u"\\Storage Card", u"Music", 2},
        {3, u"Рок", FolderChoice::Changed, u"\\Storage Card\\Music", u"Рок", 3},
        // A subfolder named like a fixed entry is still a subfolder.
        {3, u"One Level Up", FolderChoice::Changed, u"\\Storage Card\\Music\\Рок", u"One Level Up", 4},
        {1, u"One Level Up", FolderChoice::Changed, u"\\Storage Card\\Music", u"Рок", 3},
        {1, u"One Level Up", FolderChoice::Changed, u"\\Storage Card", u"Music", 2},
        {1, u"One Level Up", FolderChoice::Changed, u"\\", u"Storage Card", 1},
        {1, u"One Level Up", FolderChoice::Changed, u"\\", u"", 0},
        {2, u"My Device", FolderChoice::Changed, u"\\", u"My Device", 1},
    };
    BrowserState state;
    ResetBrowser(state);
    for (const Step& s : steps) {
        // Names the pick in any failure message, since the steps share one state.
        SCOPED_TRACE(text::Utf16ToUtf8(s.text) + " at " + std::to_string(s.index));
        EXPECT_EQ(ChooseFolder(state, s.index, s.text), s.result);
        EXPECT_EQ(S(state, false), s.path);
        EXPECT_EQ(S(state, true), s.folder);
        EXPECT_EQ(state.browserDepth, s.depth);
        EXPECT_EQ(std::u16string(state.browserHistory[state.browserDepth].path), s.path);
        EXPECT_EQ(std::u16string(state.browserHistory[state.browserDepth].folder), s.folder);
    }
}

// The first subfolder is index 2 at the root and 3 below it. Level 49 is the deepest accepted; a
// further pick returns Nothing and leaves the depth and path as they were. Then 49 One Level Up
// picks lead back to "\\" with an empty folder.
TEST(BrowserPaths, HistoryStopsAtLevel49AndLeadsBackToTheRoot) {
    BrowserState state;
    ResetBrowser(state);
    for (int level = 1; level <= 49; ++level) {
        ASSERT_EQ(ChooseFolder(state, state.browserDepth == 0 ? 2 : 3, u"d"), FolderChoice::Changed);
        ASSERT_EQ(state.browserDepth, level);
    }
    // Kept so the test can show that the refused step left the path unchanged.
    const std::u16string deepest = BrowserFolderPath(state.browserPath, state.browserFolder);
    EXPECT_EQ(ChooseFolder(state, 3, u"d"), FolderChoice::Nothing);
    EXPECT_EQ(state.browserDepth, 49);
    EXPECT_EQ(BrowserFolderPath(state.browserPath, state.browserFolder), deepest);
    for (int level = 48; level >= 0; --level) {
        ASSERT_EQ(ChooseFolder(state, 1, u"One Level Up"), FolderChoice::Changed);
        EXPECT_EQ(state.browserDepth, level);
    }
    EXPECT_EQ(S(state, false), u"\\");
    EXPECT_EQ(S(state, true), u"");
}

// Real controls on a dialog built from kTemplate, with QuietProc answering the list's row
// questions. ListBrowserFolder fills them from state_ and the files under the fixture's root.
class BrowserListingTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        dialog_ = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, QuietProc, 0);
        // An assertion in SetUp ends the test here, so no later code uses a null dialog.
        ASSERT_NE(dialog_, nullptr);
        box_ = GetDlgItem(dialog_, kBox);
        list_ = GetDlgItem(dialog_, kList);
        ResetBrowser(state_);
    }
    void List() { ListBrowserFolder(state_, box_, list_); }
    // Lists the shown folder afresh, then chooses the subfolder as a user does.
    void Enter(const char16_t* name) {
        List();
        const auto texts = BoxTexts(box_);
        const auto at = std::find(texts.begin(), texts.end(), name) - texts.begin();
        ASSERT_EQ(ChooseFolder(state_, static_cast<int>(at), name), FolderChoice::Changed);
        List();
    }

    HWND dialog_ = nullptr;
    HWND box_ = nullptr;
    HWND list_ = nullptr;
    BrowserState state_;
};

// The root listing also has a Player folder, which this test does not write.
TEST_F(BrowserListingTest, FolderBoxAndFileListAtTheRootAndBelow) {
    WriteFile(u"\\root.mp3");
    WriteFile(u"\\Storage Card\\Music\\Рок\\Гроза.mp3");
    WriteFile(u"\\Storage Card\\Music\\Рок\\b two.ogg");
    WriteFile(u"\\Storage Card\\Music\\Рок\\c.WAV");
    WriteFile(u"\\Storage Card\\Music\\Рок\\.MP3");  // hidden, as a name starting with a dot is
    // A folder whose name starts with a dot is hidden too: the Рок box and list show neither
    // .cache nor its song.
    WriteFile(u"\\Storage Card\\Music\\Рок\\.cache\\y.mp3");
    // The playlist files mix.M3U and radio.pls are listed as files, although IsPlayableFileName
    // rejects them; notes.txt is not listed.
    WriteFile(u"\\Storage Card\\Music\\Рок\\mix.M3U");
    WriteFile(u"\\Storage Card\\Music\\Рок\\radio.pls");
    WriteFile(u"\\Storage Card\\Music\\Рок\\A.oga");
    WriteFile(u"\\Storage Card\\Music\\Рок\\d.flac");
    WriteFile(u"\\Storage Card\\Music\\Рок\\e.opus");
    WriteFile(u"\\Storage Card\\Music\\Рок\\notes.txt");
    // A folder is listed among the folders even when its name ends in .mp3.
    WriteFile(u"\\Storage Card\\Music\\Рок\\Live.mp3\\inside.mp3");  // a folder named like a song
    WriteFile(u"\\Storage Card\\Music\\Рок\\音楽\\x.mp3");
    List();
    EXPECT_EQ(BoxTexts(box_),
              (std::vector<std::u16string>{u"My Device", u"------------", u"Player", u"Storage Card"}));
    EXPECT_EQ(BoxSelection(box_), 0);
    // The subfolders first, then the files, each sorted without regard to case.
    EXPECT_EQ(ListTexts(list_), (std::vector<std::u16string>{u"Player", u"Storage Card", u"root.mp3"}));

    Enter(u"Storage Card");
    EXPECT_EQ(BoxTexts(box_),
              (std::vector<std::u16string>{u"Storage Card", u"One Level Up", u"------------", u"Music"}));
    EXPECT_EQ(BoxSelection(box_), 0);
    EXPECT_EQ(ListTexts(list_), std::vector<std::u16string>{u"Music"});

    Enter(u"Music");
    Enter(u"Рок");
    EXPECT_EQ(BoxTexts(box_),
              (std::vector<std::u16string>{u"Рок", u"One Level Up", u"------------", u"Live.mp3", u"音楽"}));
    // Live.mp3 and 音楽 come first as folders. The files follow in case-blind order, with the
    // Cyrillic name after the Latin ones.
    EXPECT_EQ(ListTexts(list_),
              (std::vector<std::u16string>{u"Live.mp3", u"音楽", u"A.oga", u"b two.ogg", u"c.WAV", u"d.flac",
                                           u"e.opus", u"mix.M3U", u"radio.pls", u"Гроза.mp3"}));
    EXPECT_EQ(SelectedCount(list_), 0);
    // Each row shows its kind's icon of the shell's small image list, and says whether it is a
    // folder.
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list_, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    std::vector<int> shown;
    for (const std::u16string& name : ListTexts(list_)) {
        const int row = static_cast<int>(shown.size());
        LVITEMW item{};
        item.mask = LVIF_IMAGE | LVIF_PARAM;
        item.iItem = row;
        ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.lParam, row < 2 ? kBrowserFolderRow : kBrowserFileRow) << row;
        SHFILEINFOW info{};
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SHGetFileInfo(
                      name.c_str(), row < 2 ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info,
                      sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES)),
                  images);
        EXPECT_EQ(item.iImage, info.iIcon) << text::Utf16ToUtf8(name);
        shown.push_back(item.iImage);
    }
    // The two folders share an icon, and so do .oga and .ogg; folders, MP3, Ogg, WAV, FLAC and
    // Opus are kinds of their own.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[2], shown[3]);
    const std::set<int> kinds{shown[0], shown[2], shown[4], shown[5], shown[6], shown[9]};
    EXPECT_EQ(kinds.size(), 6u);
}

// The numbers 10000 to 11999 all have five digits, so text order matches number order. The first
// and last rows therefore check the sort as well as the count of 2000.
TEST_F(BrowserListingTest, EveryFileOfALargeFolderIsListed) {
    std::filesystem::create_directories(Host(u"\\Big"));
    for (int i = 0; i < 2000; ++i) {
        std::ofstream(root_ / "Big" / ("song " + std::to_string(10000 + i) + ".mp3")) << "x";
    }
    Enter(u"Big");
    const auto texts = ListTexts(list_);
    ASSERT_EQ(texts.size(), 2000u);
    EXPECT_EQ(texts.front(), u"song 10000.mp3");
    EXPECT_EQ(texts.back(), u"song 11999.mp3");
}

// The long file name is 250 characters plus ".mp3", which is 254. With "\\Music\\" (7 characters)
// in front, the full path is 261, over the 259 limit.
TEST_F(BrowserListingTest, ShowsWhatItCanOfBadFolders) {
    WriteFile(u"\\Music\\good.mp3");
    // A name that is not UTF-8 cannot be shown on the device; its neighbours still are.
    std::ofstream(root_ / "Music" / std::string("bad\xff\xfe.mp3")) << "x";
    // A name whose full path would not fit 259 characters is left out rather than cut.
    const std::string longName(250, 'n');
    std::ofstream(root_ / "Music" / (longName + ".mp3")) << "x";
    Enter(u"Music");
    EXPECT_EQ(ListTexts(list_), std::vector<std::u16string>{u"good.mp3"});

    // The shown folder disappears: listing it again shows the fixed entries and no file.
    std::filesystem::remove_all(root_ / "Music");
    List();
    EXPECT_EQ(BoxTexts(box_), (std::vector<std::u16string>{u"Music", u"One Level Up", u"------------"}));
    EXPECT_TRUE(ListTexts(list_).empty());
    // And the way back still works.
    ASSERT_EQ(ChooseFolder(state_, 1, u"One Level Up"), FolderChoice::Changed);
    List();
    EXPECT_EQ(BoxTexts(box_).front(), u"My Device");
}

// The skin chooser's list: the "*.xml" files (any case, no folders), selected by whole name.
TEST_F(BrowserListingTest, SkinListSelectsByWholeName) {
    WriteFile(u"\\skins\\a.xml.xml");
    WriteFile(u"\\skins\\b.XML");
    WriteFile(u"\\skins\\b.bmp");
    WriteFile(u"\\skins\\folder.xml\\c.xml");
    SendMessageW(box_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"stale"));
    ListSkins(u"\\skins\\", box_);
    EXPECT_EQ(BoxTexts(box_), (std::vector<std::u16string>{u"a.xml.xml", u"b.XML"}));
    EXPECT_TRUE(SelectSkinInList(box_, u"B.xml"));
    EXPECT_EQ(BoxSelection(box_), 1);
    // "a.xml" is a prefix of "a.xml.xml" but names another skin.
    EXPECT_FALSE(SelectSkinInList(box_, u"a.xml"));
    EXPECT_FALSE(SelectSkinInList(box_, u""));
    EXPECT_EQ(BoxSelection(box_), 1);
}

TEST_F(BrowserListingTest, AFolderThatCannotBeReadShowsOnlyTheFixedEntries) {
    WriteFile(u"\\Locked\\a.mp3");
    WriteFile(u"\\Locked\\Sub\\b.mp3");
    // Mode 0 makes the folder unreadable. A user for whom permissions do not apply can still read
    // it, so the test restores the mode and skips.
    chmod((root_ / "Locked").c_str(), 0);
    if (testsupport::ReadableDespitePermissions(root_ / "Locked")) {
        chmod((root_ / "Locked").c_str(), 0700);
        GTEST_SKIP() << "permissions do not bind this user";
    }
    Enter(u"Locked");
    EXPECT_EQ(BoxTexts(box_), (std::vector<std::u16string>{u"Locked", u"One Level Up", u"------------"}));
    EXPECT_TRUE(ListTexts(list_).empty());
    // Restores the mode so the temporary tree can be removed after the test.
    chmod((root_ / "Locked").c_str(), 0700);
}

}  // namespace
}  // namespace browser_test
