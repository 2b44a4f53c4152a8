// The file browser's walk through the device's folders: where it is, the way back, the two
// listing passes that fill its folder box and file list, and the paths of the files it adds.
// UI thread only (the browser dialog and its tests).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lists/TextBuffer.h"
#include "platform/controls.h"
#include "platform/ui.h"

// The folder box's fixed texts.
inline constexpr const WCHAR* kBrowserRootText = u"My Device";
inline constexpr const WCHAR* kBrowserUpText = u"One Level Up";
inline constexpr const WCHAR* kBrowserRuleText = u"------------";

// Levels of the walk: the root is level 0, folders deeper than level 49 are not entered.
constexpr int kBrowserHistorySize = 50;

struct BrowserPlace {
    TextBuffer path = {};    // the parent path; "\" for the root and its direct subfolders
    TextBuffer folder = {};  // the folder's name inside path; empty at the root
};

struct BrowserState {
    TextBuffer browserPath = {};
    TextBuffer browserFolder = {};
    int browserDepth = 0;
    // Entry browserDepth always equals (browserPath, browserFolder).
    std::array<BrowserPlace, kBrowserHistorySize> browserHistory{};
};

// The one browser state; every opening of the dialog resets it.
extern BrowserState browserState;

// Back to the root: path "\", no folder, depth 0, history entry 0 = ("\", empty).
void ResetBrowser(BrowserState& state);

// The full device path of a folder: path, a backslash unless path is exactly "\", folder; at the
// root (empty folder) path itself.
std::u16string BrowserFolderPath(std::u16string_view path, std::u16string_view folder);
// The device path of a file of the shown folder.
std::u16string BrowserFilePath(const BrowserState& state, std::u16string_view fileName);

// True for the names the player plays: *.mp3, *.ogg, *.oga, *.wav, without regard to case.
bool IsPlayableFileName(std::u16string_view name);

// True for the playlists of other players the browser lists beside the songs (*.m3u, *.m3u8,
// *.pls, without regard to case).
bool IsForeignPlaylistFileName(std::u16string_view name);

// What one folder holds for the browser, each part sorted without regard to case: its
// subfolders, and its playable files and playlists of other players. Entries whose names start
// with a dot are hidden files and are left out, as are entries whose full path would not fit a
// 259-character path (an entry cut to fit would name another file). A folder that cannot be
// read gives nothing.
struct BrowserListing {
    std::vector<std::u16string> folders;
    std::vector<std::u16string> files;
};
BrowserListing ReadBrowserFolder(std::u16string_view path, std::u16string_view folder);

// The file list's rows: a subfolder (a tap opens it) or a file (a tap adds it), given as each
// row's lParam; the subfolders come first.
enum BrowserRowKind : LPARAM { kBrowserFileRow = 0, kBrowserFolderRow = 1 };

// One listing pass over the folder (path, folder). The folder pass fills the folder box: the
// shown folder's name, "One Level Up" and the rule (at the root "My Device" and the rule), then
// the subfolders. The file pass gives the file list (an owner-data list) the subfolders, then
// the playable files and playlists, which it asks for by row (AnswerFileRow), and the shell's
// small image list. Both passes select the folder's own entry in the folder box.
void ListFolder(std::u16string_view path, std::u16string_view folder, HWND folderBox, HWND fileList,
                bool foldersPass);
// The file list's answer for one of its rows (LVN_GETDISPINFOW): the name, its kind's icon in
// the shell's small image list (which the file pass gives the list) and, as its lParam, the
// row's BrowserRowKind.
void AnswerFileRow(NMLVDISPINFOW& info);
// Both passes for the browser's shown folder.
void ListBrowserFolder(const BrowserState& state, HWND folderBox, HWND fileList);

// The user chose entry `index` (text `choice`) of the folder box as ListFolder filled it: "One
// Level Up" walks back one level of the history (not above the root), a subfolder is entered
// (not below level 49), the rule and "My Device" only want the selection back on entry 0.
// Changed: the caller lists the new folder.
enum class FolderChoice { Nothing, Changed, ResetSelection };
FolderChoice ChooseFolder(BrowserState& state, int index, std::u16string_view choice);
// Enters the subfolder `name` of the shown folder (a tap on its row), not below level 49.
FolderChoice EnterSubfolder(BrowserState& state, std::u16string_view name);
