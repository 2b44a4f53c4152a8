// The playlist manager: the playlists of the playlists folder in a combo box, the songs of the
// chosen one in a list, and the menu bar's commands.
#include <algorithm>
#include <array>

#include "dialogs/DialogIds.h"
#include "dialogs/Dialogs.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "playlist/PlaylistCatalogue.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistView.h"
#include "resources/Resources.h"
#include "shell/PlayerControl.h"
#include "shell/PlayerShell.h"

namespace {

constexpr COLORREF kListColour = RGB(187, 245, 218);
constexpr int kColumnWidth = 200;
constexpr const WCHAR* kCaption = u"Tovrel Player";

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_PLAYLIST_LIST); }
HWND Combo(HWND dialog) { return GetDlgItem(dialog, IDC_PLAYLIST_COMBO); }

// Pairs with TrackDialog in OnInitDialog, on the shell's playlistDialog record.
void Forget(HWND dialog) { ForgetDialog(Shell().State().playlistDialog, dialog); }

// Songs that could not be played in this session carry the unavailable songs' icon and say why
// in the list's second column.
void MarkUnplayable(HWND list) {
    const Playlist& playlist = Shell().Settings().playlist;
    // Entries are looked up by path in the session's unplayable map; rows without an entry there
    // are left as FillPlaylistView made them.
    for (std::int32_t i = 0; i < playlist.count; ++i) {
        const auto found =
            Shell().State().unplayable.find(playlist.entries[static_cast<std::size_t>(i)].path);
        if (found == Shell().State().unplayable.end()) continue;
        std::u16string mark = u"Cannot play: " + found->second;
        LVITEMW text{};
        text.iSubItem = 1;
        text.pszText = mark.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text));
        // The image list is indexed by row, so entry i's icon is replaced in place and row i is
        // pointed at image i again to show it.
        if (playlist.imageList && playlist.unavailableIcon != nullptr) {
            ImageList_ReplaceIcon(playlist.imageList.get(), i, playlist.unavailableIcon);
            LVITEMW image{};
            image.mask = LVIF_IMAGE;
            image.iItem = i;
            image.iImage = i;
            SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&image));
        }
    }
}

// The commands act on the song the list shows selected, however it was selected (a tap makes
// it current at once; the arrow keys only move the selection). True when the current entry
// moved; the playlist is then written, as a tap writes it.
bool TakeShownSelection(HWND dialog) {
    Playlist& playlist = Shell().Settings().playlist;
    const LRESULT shown = SendMessageW(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    // No selection gives -1 and is rejected here, as is a row past the playlist's end; a selection
    // on the current entry (say 3 with current 3) is no move, so nothing is written.
    if (shown < 0 || shown >= playlist.count || shown == playlist.current) return false;
    playlist.current = static_cast<std::int32_t>(shown);
    WritePlaylist(playlist);
    return true;
}

void InsertColumns(HWND list) {
    const std::array<UINT, 2> titles = {IDS_COLUMN_SONG, IDS_COLUMN_PATH};
    // Each i is both the insert position and the subitem: column 0 holds the song, column 1 its
    // path, 200 pixels each.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = kColumnWidth;
        column.pszText = const_cast<LPWSTR>(resources::String(titles[i]));
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void SelectPlaylistName(HWND dialog) {
    // With -1 the whole box is searched from its start; when nothing matches, the selection is
    // left as it was.
    SendMessageW(Combo(dialog), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(Shell().Settings().playlistName));
}

BOOL OnInitDialog(HWND dialog) {
    // Tracked before anything can fail, so a failed menu bar still leaves the dialog recorded.
    TrackDialog(Shell().State().playlistDialog, dialog);
    if (!InitFullScreenDialog(dialog, IDR_PLAYLISTS_MENU, IDB_MANAGER_BUTTONS, kManagerButtonImages))
        return FALSE;
    SendMessageW(List(dialog), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(kListColour));
    SendMessageW(List(dialog), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(kListColour));
    ListPlaylists(Shell().State().playlistsFolder, Combo(dialog));
    InsertColumns(List(dialog));
    SelectPlaylistName(dialog);
    // The flag tells RefreshPlaylistView that the playlist in the settings is already loaded: this
    // first fill neither reloads it nor restarts playback. RefreshPlaylistView clears the flag on
    // every path.
    Shell().State().managerFilling = true;
    RefreshPlaylistView(dialog);
    return TRUE;
}

void OnPaint(HWND dialog) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    RECT client{};
    GetClientRect(dialog, &client);
    // The whole client area is painted grey first, so the heading and logo are drawn over a clean
    // background.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DrawDialogHeading(dc, u"Manage your playlists:", RECT{2, 10, 160, 30});
    DrawDialogLogo(dc);
    EndPaint(dialog, &paint);
}

void OnOk(HWND dialog) {
    // Only while nothing plays: the shown song becomes current, the named playlist is loaded again
    // and its current entry starts, with quietPlay set just around that start. A playing song is
    // left alone.
    if (!Shell().State().isPlaying) {
        TakeShownSelection(dialog);
        StopPlayback();
        if (!LoadPlaylistByName(Shell().Settings(), Shell().State().playlistsFolder,
                                Shell().Settings().playlistName)) {
            // Playback is still attempted after a failed load.
            MessageBoxW(nullptr, u"Error in ReadPlayList", u"", MB_OK);
        }
        Shell().State().quietPlay = true;
        PlayCurrentEntry();
        Shell().State().quietPlay = false;
    }
    // The settings are written and read back before the dialog is destroyed; Forget comes after
    // DestroyWindow.
    WriteSettings(Shell().Settings());
    ReadSettings(Shell().Settings());
    EndDialog(dialog, IDOK);
    DestroyWindow(dialog);
    Forget(dialog);
}

void OnCancel(HWND dialog) {
    EndDialog(dialog, static_cast<INT_PTR>(ID_MANAGER_CANCEL));
    DestroyWindow(dialog);
    Forget(dialog);
    // Back to the playlist the settings file names: a choice made in the combo box but not
    // confirmed with OK is dropped.
    ReadSettings(Shell().Settings());
    LoadPlaylistByName(Shell().Settings(), Shell().State().playlistsFolder, Shell().Settings().playlistName);
}

void EditAndRefresh(HWND dialog, bool (*edit)(Playlist&)) {
    // The edits act on the current entry, so the row the list shows selected is made current
    // first, and playback stops before the playlist changes. The edit's result is not used; the
    // view is filled again either way.
    TakeShownSelection(dialog);
    StopPlayback();
    edit(Shell().Settings().playlist);
    RefreshPlaylistView(dialog);
}

// Play: the shown song. The song that plays already goes on playing (a paused one resumes),
// as the skin's play button leaves it.
void OnPlay(HWND dialog) {
    const bool moved = TakeShownSelection(dialog);
    // A song already playing, with no other row chosen, is only resumed when paused; a playing one
    // is left as it is.
    if (Shell().State().isPlaying && !moved) {
        if (Shell().State().engine && Shell().State().engine->GetState() == PlayState::Paused) {
            ResumePlayback();
            Shell().View().SetPlayState(PlayState::Playing);
            RepaintWholeItem();
        }
        return;
    }
    // Reached when nothing plays or the selection moved, say from song 2 to song 5: the new
    // current entry plays, but only if its file exists.
    if (const PlaylistEntry* entry = CurrentEntry(Shell().Settings().playlist);
        entry && EntryFileExists(entry->path)) {
        PlayCurrentEntry();
    }
}

// Deleting asks first, No being the default; the default playlist is refused without asking.
void OnDelete(HWND dialog) {
    // Only names other than the default playlist's, compared without regard to case, get the
    // question; the default name goes straight to DeletePlaylist.
    if (text::CompareNoCase(std::u16string_view(Shell().Settings().playlistName), kDefaultPlaylistName) !=
        0) {
        const std::u16string question =
            u"Delete the playlist " + std::u16string(Shell().Settings().playlistName) + u"?";
        // No is the default button; any answer but Yes keeps the playlist.
        if (MessageBoxW(dialog, question.c_str(), kCaption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    }
    DeletePlaylist(Shell().Settings(), Shell().State().playlistsFolder, Shell().Settings().playlistName);
    // The box is listed again and the settings' name reselected before the view is refreshed from
    // that selection.
    ListPlaylists(Shell().State().playlistsFolder, Combo(dialog));
    SelectPlaylistName(dialog);
    RefreshPlaylistView(dialog);
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case ID_MANAGER_CANCEL:
        case IDCANCEL:  // Escape: as the menu's Cancel
            OnCancel(dialog);
            return TRUE;
        case ID_PLAY:
            OnPlay(dialog);
            return TRUE;
        case ID_STOP:
            StopPlayback();
            return TRUE;
        case ID_ADD_SONGS:
            // The browser is owned by the item window, not by this dialog.
            OpenFileBrowser(Shell().State().itemWindow);
            return TRUE;
        case ID_REMOVE_SONG:
            EditAndRefresh(dialog, RemoveCurrent);
            return TRUE;
        case ID_MOVE_UP:
            EditAndRefresh(dialog, MoveCurrentUp);
            return TRUE;
        case ID_MOVE_DOWN:
            EditAndRefresh(dialog, MoveCurrentDown);
            return TRUE;
        case ID_PLAYLIST_CREATE:
            OpenDialog(IDD_PLAYLIST_NAME, dialog, PlaylistNameDialogProc);
            return TRUE;
        case ID_PLAYLIST_DELETE:
            OnDelete(dialog);
            return TRUE;
        case IDC_PLAYLIST_COMBO:
            // Other notifications of the combo box are left to the default handling.
            if (code != CBN_SELCHANGE) return FALSE;
            RefreshPlaylistView(dialog);
            return TRUE;
        case ID_SKINS:
            OpenSkinDialog(dialog);
            return TRUE;
        case ID_ABOUT:
            OpenDialog(IDD_ABOUT, dialog, AboutDialogProc);
            return TRUE;
        case ID_HELP:
            OpenHelpPage(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void RefreshPlaylistView(HWND dialog) {
    HWND combo = Combo(dialog);
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_ERR: nothing selected.
    if (selected == CB_ERR) {
        // No playlist chosen (the folder holds none): no songs shown, so none can be tapped and
        // written back into a file that is gone.
        SendMessageW(List(dialog), LVM_DELETEALLITEMS, 0, 0);
        Shell().State().managerFilling = false;
        return;
    }
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    // One more character for the terminator: a 7-character name gets a buffer of 8. A negative
    // length, as CB_ERR, gives a buffer of 1.
    std::u16string name(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name.data()));
    // The chosen name becomes the settings' playlist name at once; OnCancel reads the settings
    // back to undo it.
    text::Copy(Shell().Settings().playlistName, kTextBufferSize, name.c_str());
    if (!Shell().State().managerFilling) {
        LoadPlaylistByName(Shell().Settings(), Shell().State().playlistsFolder,
                           Shell().Settings().playlistName);
    }
    FillPlaylistView(Shell().Settings().playlist, List(dialog));
    MarkUnplayable(List(dialog));
    // A change of playlist while playing restarts playback on the newly loaded current entry,
    // quietly; during the first fill it does not.
    if (Shell().State().isPlaying && !Shell().State().managerFilling) {
        StopPlayback();
        Shell().State().quietPlay = true;
        PlayCurrentEntry();
        Shell().State().quietPlay = false;
    }
    Shell().State().managerFilling = false;
}

INT_PTR PlaylistDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_PAINT:
            OnPaint(dialog);
            // WM_PAINT and the other handled messages still return FALSE, as the unhandled ones
            // do.
            return FALSE;
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        case WM_NOTIFY:
            return OnListNotify(dialog, message, static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam));
        case PLAYLIST_MSG_SHOW_CURRENT:
            // Selects the playlist's current entry in the list and marks the unplayable songs
            // again.
            SelectCurrentInView(Shell().Settings().playlist, List(dialog));
            MarkUnplayable(List(dialog));
            return FALSE;
        case WM_DESTROY:
            // Forget runs here too, so a dialog destroyed other than through OK or Cancel also
            // reaches it.
            Forget(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}
