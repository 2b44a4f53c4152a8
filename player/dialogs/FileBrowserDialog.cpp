/*
 * Runs the file browser dialog: it lists the folder held in the shared browserState, moves between
 * folders through the combo box and folder rows, and adds selected songs, or the songs of a tapped
 * playlist from another player, to the current playlist. Each addition saves through
 * AddFilesToPlaylist, refreshes the manager when it is open, shows a message and relists the
 * folder. The dialog's handle is tracked in the shell state while it lives, so that
 * AddSelectedFiles can reach it from the shared list handler.
 */
#include "dialogs/FileBrowserDialog.h"

#include <string>
#include <vector>

#include "dialogs/DialogIds.h"
#include "dialogs/Dialogs.h"
#include "dialogs/FileBrowserAdd.h"
#include "dialogs/FileBrowserFolder.h"
#include "lists/SongGathering.h"
#include "platform/files.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "resources/BrowserTemplates.h"
#include "resources/Resources.h"
#include "shell/PlayerShell.h"

namespace {

constexpr COLORREF kListColour = RGB(187, 245, 218);
constexpr int kColumnWidth = 220;

HWND FolderBox(HWND dialog) { return GetDlgItem(dialog, IDC_BROWSER_FOLDERS); }
HWND FileList(HWND dialog) { return GetDlgItem(dialog, IDC_BROWSER_LIST); }

void ListShownFolder(HWND dialog) { ListBrowserFolder(browserState, FolderBox(dialog), FileList(dialog)); }

// The buffer starts zeroed, so a failed query gives an empty name; longer text is cut to
// kTextBufferSize.
std::u16string ItemText(HWND list, int index) {
    WCHAR buffer[kTextBufferSize] = {};
    LVITEMW item{};
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(kTextBufferSize);
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// Returns FALSE when the menu bar cannot be made. Otherwise it adds one left-aligned column,
// colours the list and its text background alike, and resets browserState before the first
// listing.
BOOL OnInitDialog(HWND dialog) {
    if (!InitFullScreenDialog(dialog, IDR_FILE_BROWSER_MENU)) {
        return FALSE;
    }
    HWND list = FileList(dialog);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = kColumnWidth;
    column.pszText = const_cast<LPWSTR>(resources::String(IDS_BROWSER_COLUMN));
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(kListColour));
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(kListColour));
    ResetBrowser(browserState);
    ListShownFolder(dialog);
    return TRUE;
}

void OnPaint(HWND dialog) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        DrawDialogHeading(dc, u"Add songs to your playlist:", RECT{2, 10, 160, 30});
        DrawDialogLogo(dc);
    }
    EndPaint(dialog, &paint);
}

// After the browser is destroyed, the manager is made active again if it is still open.
void OnDone(HWND dialog) {
    EndDialog(dialog, IDOK);
    DestroyWindow(dialog);
    if (HWND manager = LiveDialog(Shell().State().playlistDialog)) {
        SetActiveWindow(manager);
    }
}

// Item index -1 applies the state to every row; AddSelectedFiles then drops the folder and
// playlist rows.
void SelectAll(HWND dialog) {
    LVITEMW state{};
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    SendMessageW(FileList(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
    AddSelectedFiles();
}

}  // namespace

void OnFolderChosen(HWND dialog) {
    HWND box = FolderBox(dialog);
    const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return;
    }
    // The buffer has room for the terminator that CB_GETLBTEXT writes; the resize then drops it.
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return;
    }
    std::u16string choice(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(choice.data()));
    choice.resize(static_cast<std::size_t>(length));
    // Only a changed folder is relisted; ResetSelection puts the combo box back on its first
    // entry.
    switch (ChooseFolder(browserState, static_cast<int>(index), choice)) {
        case FolderChoice::Changed:
            ListShownFolder(dialog);
            break;
        case FolderChoice::ResetSelection:
            SendMessageW(box, CB_SETCURSEL, 0, 0);
            break;
        case FolderChoice::Nothing:
            break;
    }
}

namespace {

// Each row's lParam holds its kind, which tells folder rows from file rows.
LPARAM ItemKind(HWND list, int index) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

// A playlist of another player tapped: its songs are added as a tap on each would add them;
// the message also says how many of its entries were left out (missing, not local, outside
// the device, of no kind the player plays).
void AddPlaylistSongs(HWND dialog, const std::u16string& devicePath) {
    // Only entries whose names the player can play are gathered; the paths are converted to host
    // paths for reading.
    const foreign::Gathered gathered = foreign::GatherPlaylist(
        files::ToHostPath(devicePath), [](std::u16string_view name) { return IsPlayableFileName(name); });
    const AddedFiles result = AddFilesToPlaylist(Shell().Settings().playlist, gathered.songs);
    // The manager is refreshed only when something was appended.
    if (Shell().State().playlistDialog != nullptr && result.added > 0) {
        RefreshPlaylistView(Shell().State().playlistDialog);
    }
    std::u16string message = AddedFilesMessage(result);
    // An empty gathering makes AddedFilesMessage return nothing, so an explicit zero message is
    // shown instead.
    if (result.chosen == 0) {
        message = u"0 File(s) added to playlist.";
    }
    // Left-out entries are mentioned only after a successful save, so the failed-save message is
    // not lengthened.
    if (!gathered.problems.empty() && result.written) {
        message +=
            u" " + text::FormatInt(static_cast<long long>(gathered.problems.size())) +
            u" entries of the playlist were left out (missing, not local files, outside the device or not "
            u"songs).";
    }
    if (!message.empty()) {
        MessageBoxW(dialog, message.c_str(), u"Tovrel Player", MB_OK);
    }
}

}  // namespace

// Works only while the browser dialog is alive and does nothing otherwise.
void AddSelectedFiles() {
    HWND dialog = LiveDialog(Shell().State().browserDialog);
    if (dialog == nullptr) {
        return;
    }
    HWND list = FileList(dialog);
    std::vector<int> selected;
    // Walks the selected rows in list order, starting from -1 so that the first row is included.
    for (LRESULT i = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); i >= 0;
         i = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)) {
        selected.push_back(static_cast<int>(i));
    }
    // A tap on one row: a folder opens, a playlist adds its songs.
    if (selected.size() == 1) {
        const std::u16string name = ItemText(list, selected.front());
        if (ItemKind(list, selected.front()) == kBrowserFolderRow) {
            if (EnterSubfolder(browserState, name) == FolderChoice::Changed) {
                ListShownFolder(dialog);
            }
            return;
        }
        if (IsForeignPlaylistFileName(name)) {
            AddPlaylistSongs(dialog, BrowserFilePath(browserState, name));
            // The folder is relisted after the addition, as after any other.
            ListShownFolder(dialog);
            return;
        }
    }
    // Songs only: "Select All" selects the folders and playlists too.
    std::vector<std::u16string> paths;
    for (const int i : selected) {
        const std::u16string name = ItemText(list, i);
        // Folder rows and playlist files are skipped, so Select All adds only songs.
        if (ItemKind(list, i) == kBrowserFileRow && !IsForeignPlaylistFileName(name)) {
            paths.push_back(BrowserFilePath(browserState, name));
        }
    }
    const AddedFiles result = AddFilesToPlaylist(Shell().Settings().playlist, paths);
    if (HWND manager = LiveDialog(Shell().State().playlistDialog)) {
        RefreshPlaylistView(manager);
    }
    const std::u16string message = AddedFilesMessage(result);
    if (!message.empty()) {
        MessageBoxW(dialog, message.c_str(), u"Tovrel Player", MB_OK);
    }
    // The list is rebuilt after every addition, which clears the selection.
    ListShownFolder(dialog);
}

INT_PTR FileBrowserDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DESTROY) {
        // Every message except WM_DESTROY records the handle, so the state holds it from the first
        // message on.
        TrackDialog(Shell().State().browserDialog, dialog);
    }
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_PAINT:
            OnPaint(dialog);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL:  // Escape: as Done, the songs were added as they were chosen
                    OnDone(dialog);
                    return TRUE;
                case ID_SELECT_ALL:
                    SelectAll(dialog);
                    // Select All reports the message as not handled.
                    return FALSE;
                case IDC_BROWSER_FOLDERS:
                    if (HIWORD(wParam) == CBN_SELCHANGE) {
                        OnFolderChosen(dialog);
                    }
                    return FALSE;
                default:
                    return FALSE;
            }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // The list asks for each row's display text by notification; AnswerFileRow fills it in
            // and the answer is 0.
            if (header != nullptr && header->code == LVN_GETDISPINFOW &&
                static_cast<int>(wParam) == IDC_BROWSER_LIST) {
                AnswerFileRow(*reinterpret_cast<NMLVDISPINFOW*>(header));
                return 0;
            }
            // Taps and Enter go to the handler shared with the manager.
            return OnListNotify(dialog, message, static_cast<int>(wParam), header);
        }
        case WM_DESTROY:
            // A closed browser must not be reached through a stale handle.
            ForgetDialog(Shell().State().browserDialog, dialog);
            return 0;
        default:
            return FALSE;
    }
}
