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

// The file list's image list: the control only refers to it, so the browser keeps it until the
// next file pass has given the control a new one.
icons::UniqueImageList fileImages;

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

// The shell's small icon of a row, added to the image list; false when there is none.
bool AddIcon(HIMAGELIST images, const std::u16string& path, bool folder) {
    SHFILEINFOW info{};
    // The folder read has just said what this is: the shell need not look again.
    if (SHGetFileInfo(path.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info,
                      sizeof info, SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES) == 0) {
        return false;
    }
    const icons::UniqueIcon icon(info.hIcon);
    return ImageList_AddIcon(images, icon.get()) >= 0;
}

void FillFileList(HWND list, std::u16string_view folderPath, const BrowserListing& listing) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    icons::UniqueImageList images(ImageList_Create(16, 16, ILC_MASK, 3, 0));
    struct Row {
        const std::u16string* name;
        BrowserRowKind kind;
    };
    std::vector<Row> shown;
    shown.reserve(listing.folders.size() + listing.files.size());
    std::u16string filePath(folderPath);
    if (!IsRoot(folderPath)) {
        filePath += u'\\';
    }
    const std::size_t prefix = filePath.size();
    for (const auto* part : {&listing.folders, &listing.files}) {
        const bool folders = part == &listing.folders;
        for (const std::u16string& name : *part) {
            filePath.resize(prefix);
            filePath += name;
            if (AddIcon(images.get(), filePath, folders)) {
                shown.push_back({&name, folders ? kBrowserFolderRow : kBrowserFileRow});
            }
        }
    }
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.get()));
    fileImages = std::move(images);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPWSTR>(shown[i].name->c_str());
        item.iImage = static_cast<int>(i);
        item.lParam = shown[i].kind;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void SortNoCase(std::vector<std::u16string>& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return text::CompareNoCase(a, b) < 0;
    });
}

}  // namespace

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
    for (const char16_t* pattern : {u"*.mp3", u"*.ogg", u"*.oga", u"*.wav"}) {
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
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return listing;
    }
    do {
        const std::u16string_view name(data.cFileName);
        if (name.empty() || name.size() > room || name.front() == u'.') {
            continue;
        }
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            listing.folders.emplace_back(name);
        } else if (IsPlayableFileName(name) || IsForeignPlaylistFileName(name)) {
            listing.files.emplace_back(name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    SortNoCase(listing.folders);
    SortNoCase(listing.files);
    return listing;
}

namespace {

void FillPass(const BrowserListing& listing, std::u16string_view path, std::u16string_view folder,
              HWND folderBox, HWND fileList, bool foldersPass) {
    if (foldersPass) {
        FillFolderBox(folderBox, folder, listing.folders);
    } else {
        FillFileList(fileList, BrowserFolderPath(path, folder), listing);
    }
    // The folder's own entry is always the first of the box.
    SendMessageW(folderBox, CB_SETCURSEL, 0, 0);
}

}  // namespace

void ListFolder(std::u16string_view path, std::u16string_view folder, HWND folderBox, HWND fileList,
                bool foldersPass) {
    WaitCursor wait;
    FillPass(ReadBrowserFolder(path, folder), path, folder, folderBox, fileList, foldersPass);
}

void ListBrowserFolder(const BrowserState& state, HWND folderBox, HWND fileList) {
    // One read of the folder serves both passes.
    WaitCursor wait;
    const BrowserListing listing = ReadBrowserFolder(state.browserPath, state.browserFolder);
    FillPass(listing, state.browserPath, state.browserFolder, folderBox, fileList, true);
    FillPass(listing, state.browserPath, state.browserFolder, folderBox, fileList, false);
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
