#include "dialogs/FileBrowserFolder.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text.h"

BrowserState browserState;

namespace {

// Whole device paths fit the playlist's and the file layer's 259 characters.
constexpr std::size_t kMaxPathLength = kTextBufferSize - 1;

// The file list's rows: the shown folder's subfolders, then its songs and playlists, in the
// order shown. The list holds no items of its own and asks for a row's name, icon and kind as it
// shows it (owner data), so a folder of 20,000 songs makes no 20,000 items or icons.
struct BrowserRow {
    std::u16string name;
    BrowserRowKind kind;
};
std::vector<BrowserRow> shownRows;

// A row's icon: its kind's image in the shell's small image list, found from its name alone (the
// folder read has just said what it is: the shell need not look again).
HIMAGELIST KindIcon(std::u16string_view name, bool folder, int& image) {
    const std::u16string path(name);
    SHFILEINFOW info{};
    const auto list =
        SHGetFileInfo(path.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info,
                      sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    image = info.iIcon;
    return reinterpret_cast<HIMAGELIST>(list);
}

bool IsRoot(std::u16string_view path) { return path == u"\\"; }

// Restores the arrow when the listing ends, however it ends.
class WaitCursor {
public:
    WaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
    ~WaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void AddToBox(HWND box, std::u16string_view text) {
    const std::u16string copy(text);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void FillFolderBox(HWND box, std::u16string_view folder, const std::vector<std::u16string>& subfolders) {
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    if (folder.empty()) {
        AddToBox(box, kBrowserRootText);
    } else {
        AddToBox(box, folder);
        AddToBox(box, kBrowserUpText);
    }
    AddToBox(box, kBrowserRuleText);
    for (const std::u16string& name : subfolders) {
        AddToBox(box, name);
    }
}

void FillFileList(HWND list, const BrowserListing& listing) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    shownRows.clear();
    shownRows.reserve(listing.folders.size() + listing.files.size());
    for (const std::u16string& name : listing.folders) shownRows.push_back({name, kBrowserFolderRow});
    for (const std::u16string& name : listing.files) shownRows.push_back({name, kBrowserFileRow});
    int image = 0;
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(KindIcon(u"a.mp3", false, image)));
    SendMessageW(list, LVM_SETITEMCOUNT, shownRows.size(), 0);
}

}  // namespace

void AnswerFileRow(NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= shownRows.size()) return;
    const BrowserRow& row = shownRows[static_cast<std::size_t>(item.iItem)];
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        text::Copy(item.pszText, static_cast<std::size_t>(item.cchTextMax), row.name);
    }
    if ((item.mask & LVIF_IMAGE) != 0) KindIcon(row.name, row.kind == kBrowserFolderRow, item.iImage);
    if ((item.mask & LVIF_PARAM) != 0) item.lParam = row.kind;
}

void ResetBrowser(BrowserState& state) {
    state = BrowserState{};
    text::Copy(state.browserPath, kTextBufferSize, u"\\");
    state.browserHistory[0] = BrowserPlace{};
    text::Copy(state.browserHistory[0].path, kTextBufferSize, u"\\");
}

std::u16string BrowserFolderPath(std::u16string_view path, std::u16string_view folder) {
    std::u16string full(path);
    if (folder.empty()) {
        return full;
    }
    if (!IsRoot(path)) {
        full += u'\\';
    }
    full += folder;
    return full;
}

std::u16string BrowserFilePath(const BrowserState& state, std::u16string_view fileName) {
    std::u16string full = BrowserFolderPath(state.browserPath, state.browserFolder);
    if (!IsRoot(full)) {
        full += u'\\';
    }
    full += fileName;
    return full;
}

bool IsForeignPlaylistFileName(std::u16string_view name) {
    for (const char16_t* pattern : {u"*.m3u", u"*.m3u8", u"*.pls"}) {
        if (files::MatchPattern(pattern, name)) {
            return true;
        }
    }
    return false;
}

bool IsPlayableFileName(std::u16string_view name) {
    for (const char16_t* pattern : {u"*.mp3", u"*.ogg", u"*.oga", u"*.opus", u"*.flac", u"*.wav"}) {
        if (files::MatchPattern(pattern, name)) {
            return true;
        }
    }
    return false;
}

BrowserListing ReadBrowserFolder(std::u16string_view path, std::u16string_view folder) {
    BrowserListing listing;
    const std::u16string folderPath = BrowserFolderPath(path, folder);
    const std::u16string pattern = folderPath + (IsRoot(folderPath) ? u"*" : u"\\*");
    // Room left for a name: the folder path, its backslash and the name must fit.
    const std::size_t used = folderPath.size() + (IsRoot(folderPath) ? 0 : 1);
    const std::size_t room = used < kMaxPathLength ? kMaxPathLength - used : 0;
    std::vector<files::FolderEntry> entries;
    files::ListFolderEntries(pattern, entries);
    for (files::FolderEntry& entry : entries) {
        // Names starting with a dot are hidden on a desktop: not listed.
        if (entry.name.empty() || entry.name.size() > room || entry.name.front() == u'.') {
            continue;
        }
        if (entry.isFolder) {
            listing.folders.push_back(std::move(entry.name));
        } else if (IsPlayableFileName(entry.name) || IsForeignPlaylistFileName(entry.name)) {
            listing.files.push_back(std::move(entry.name));
        }
    }
    return listing;
}

namespace {

void FillPass(const BrowserListing& listing, std::u16string_view folder, HWND folderBox, HWND fileList,
              bool foldersPass) {
    if (foldersPass) {
        FillFolderBox(folderBox, folder, listing.folders);
    } else {
        FillFileList(fileList, listing);
    }
    // The folder's own entry is always the first of the box.
    SendMessageW(folderBox, CB_SETCURSEL, 0, 0);
}

}  // namespace

void ListFolder(std::u16string_view path, std::u16string_view folder, HWND folderBox, HWND fileList,
                bool foldersPass) {
    WaitCursor wait;
    FillPass(ReadBrowserFolder(path, folder), folder, folderBox, fileList, foldersPass);
}

void ListBrowserFolder(const BrowserState& state, HWND folderBox, HWND fileList) {
    // One read of the folder serves both passes.
    WaitCursor wait;
    const BrowserListing listing = ReadBrowserFolder(state.browserPath, state.browserFolder);
    FillPass(listing, state.browserFolder, folderBox, fileList, true);
    FillPass(listing, state.browserFolder, folderBox, fileList, false);
}

FolderChoice ChooseFolder(BrowserState& state, int index, std::u16string_view choice) {
    // The box's fixed entries are told by their place, so that a subfolder that happens to be
    // named "One Level Up" is still a subfolder.
    const bool atRoot = state.browserFolder[0] == 0;
    const int upIndex = atRoot ? -1 : 1;
    const int firstSubfolder = atRoot ? 2 : 3;
    if (index <= 0) {
        return FolderChoice::Nothing;
    }
    if (index == upIndex) {
        if (state.browserDepth < 1) {
            return FolderChoice::Nothing;
        }
        --state.browserDepth;
        const BrowserPlace& place = state.browserHistory[static_cast<std::size_t>(state.browserDepth)];
        text::Copy(state.browserPath, kTextBufferSize, place.path);
        text::Copy(state.browserFolder, kTextBufferSize, place.folder);
        return FolderChoice::Changed;
    }
    if (index < firstSubfolder) {
        return FolderChoice::ResetSelection;
    }
    return EnterSubfolder(state, choice);
}

FolderChoice EnterSubfolder(BrowserState& state, std::u16string_view name) {
    if (state.browserDepth >= kBrowserHistorySize - 1 || name.empty()) {
        return FolderChoice::Nothing;
    }
    const std::u16string parent = BrowserFolderPath(state.browserPath, state.browserFolder);
    if (BrowserFolderPath(parent, name).size() > kMaxPathLength) {
        return FolderChoice::Nothing;
    }
    text::Copy(state.browserPath, kTextBufferSize, parent);
    text::Copy(state.browserFolder, kTextBufferSize, name);
    ++state.browserDepth;
    BrowserPlace& place = state.browserHistory[static_cast<std::size_t>(state.browserDepth)];
    text::Copy(place.path, kTextBufferSize, state.browserPath);
    text::Copy(place.folder, kTextBufferSize, state.browserFolder);
    return FolderChoice::Changed;
}
