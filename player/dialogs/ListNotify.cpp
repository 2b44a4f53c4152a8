#include "dialogs/DialogIds.h"
#include "dialogs/Dialogs.h"
#include "playlist/PlaylistFile.h"
#include "shell/PlayerControl.h"
#include "shell/PlayerShell.h"

namespace {

// A tap in the manager's list makes the tapped song current; while playing, it plays.
void OnSongTapped(HWND list) {
    const LRESULT index = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    Playlist& playlist = Shell().Settings().playlist;
    if (index < 0 || index >= playlist.count) return;
    playlist.current = static_cast<std::int32_t>(index);
    WritePlaylist(playlist);
    if (Shell().State().isPlaying) {
        StopPlayback();
        if (const PlaylistEntry* entry = CurrentEntry(playlist); entry && EntryFileExists(entry->path)) {
            PlayCurrentEntry();
        }
    }
}

// Enter on a song in the manager's list plays it, as a desktop player's list does.
void OnSongChosen(HWND list) {
    const LRESULT index = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    Playlist& playlist = Shell().Settings().playlist;
    if (index < 0 || index >= playlist.count) return;
    playlist.current = static_cast<std::int32_t>(index);
    WritePlaylist(playlist);
    if (Shell().State().isPlaying) StopPlayback();
    if (const PlaylistEntry* entry = CurrentEntry(playlist); entry && EntryFileExists(entry->path)) {
        PlayCurrentEntry();
    }
}

}  // namespace

LRESULT OnListNotify(HWND dialog, UINT message, int controlId, NMHDR* header) {
    (void)message;
    if (header != nullptr && header->code == NM_RETURN &&
        (controlId == IDC_PLAYLIST_LIST || controlId == IDC_BROWSER_LIST)) {
        if (controlId == IDC_PLAYLIST_LIST) {
            OnSongChosen(GetDlgItem(dialog, IDC_PLAYLIST_LIST));
        } else {
            AddBrowserSelection(dialog);
        }
        // Taken: the dialog's default button is not pressed as well.
        SetWindowLongW(dialog, DWL_MSGRESULT, TRUE);
        return TRUE;
    }
    if (header == nullptr || header->code != NM_CLICK) return 0;
    if (controlId == IDC_PLAYLIST_LIST) {
        OnSongTapped(GetDlgItem(dialog, IDC_PLAYLIST_LIST));
    } else if (controlId == IDC_BROWSER_LIST) {
        AddBrowserSelection(dialog);
    }
    return 0;
}
