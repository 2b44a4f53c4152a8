// The playlist name dialog: the user types a name, "Done" creates the empty playlist, makes it
// current and shows it in the manager.
#include <string_view>

#include "dialogs/DialogIds.h"
#include "dialogs/Dialogs.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "playlist/PlaylistCatalogue.h"
#include "playlist/PlaylistView.h"
#include "shell/PlayerShell.h"

namespace {

constexpr const WCHAR* kCaption = u"Tovrel Player";

void Close(HWND dialog) {
    SHSipPreference(dialog, SIP_DOWN);
    DestroyWindow(dialog);
}

void Refuse(HWND dialog, const WCHAR* message) { MessageBoxW(dialog, message, kCaption, MB_OK); }

void CreateFromName(HWND dialog) {
    TextBuffer name = {};
    GetDlgItemTextW(dialog, IDC_PLAYLIST_NAME_EDIT, name, static_cast<int>(kTextBufferSize));
    // Everything is checked before anything is written: a name the folder cannot hold whole
    // would be cut (and lose its ".pl") or refused by the file system.
    if (name[0] != 0 && !PlaylistNameFits(Shell().State().playlistsFolder, name)) {
        Refuse(dialog,
               u"Error: The playlist name is too long for the playlists folder. Please choose a shorter "
               u"name.");
        return;
    }
    if (name[0] != 0 && !IsUsablePlaylistName(name)) {
        Refuse(dialog,
               u"Error: A playlist name cannot contain \\ / : * ? \" < > | or control characters, "
               u"and cannot be only dots or spaces.");
        return;
    }
    if (name[0] == 0 || PlaylistExists(Shell().State().playlistsFolder, name)) {
        Refuse(dialog, u"Error: No playlist name entered or playlist already exists.");
        return;
    }
    // A playlist that could not be written has said so; the dialog stays for another name.
    if (!CreatePlaylist(Shell().Settings(), Shell().State().playlistsFolder, name)) return;
    ReadSettings(Shell().Settings());
    if (HWND manager = LiveDialog(Shell().State().playlistDialog)) {
        HWND combo = GetDlgItem(manager, IDC_PLAYLIST_COMBO);
        ListPlaylists(Shell().State().playlistsFolder, combo);
        SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(Shell().Settings().playlistName));
        RefreshPlaylistView(manager);
    }
    Close(dialog);
}

}  // namespace

INT_PTR PlaylistNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG: {
            // A small centred dialog: it keeps its size, and the panel comes up for typing. The
            // title bar's close mark cancels it for a user without keys (Escape does too);
            // Enter presses Done.
            SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_CANCELBUTTON};
            SHInitDialog(&init);
            SendMessageW(dialog, DM_SETDEFID, IDC_PLAYLIST_NAME_DONE, 0);
            SHSipPreference(dialog, SIP_UP);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDCANCEL:
                    Close(dialog);
                    return TRUE;
                case IDOK:
                    return TRUE;
                case IDC_PLAYLIST_NAME_DONE:
                    CreateFromName(dialog);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_DESTROY:
            // Also when the manager that owns it goes first: the panel never stays up alone.
            SHSipPreference(dialog, SIP_DOWN);
            return FALSE;
        default:
            return FALSE;
    }
}
