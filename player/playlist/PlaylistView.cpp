/*
 * Fills the manager's controls from a Playlist and the catalogue. FillPlaylistView rebuilds the
 * list view row by row and ends with SelectCurrentInView, and ListPlaylists refills the combo box
 * from EnumeratePlaylists.
 */
#include "playlist/PlaylistView.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "playlist/PlaylistCatalogue.h"

void FillPlaylistView(const Playlist& playlist, HWND list) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETIMAGELIST, static_cast<WPARAM>(LVSIL_SMALL),
                 reinterpret_cast<LPARAM>(playlist.imageList.get()));
    // Clamping keeps the loop inside the entries array even when count is negative or too large.
    const int count = std::clamp(playlist.count, 0, kMaxPlaylistEntries);
    for (int j = 0; j < count; ++j) {
        const PlaylistEntry& entry = playlist.entries[static_cast<std::size_t>(j)];
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = j;
        item.pszText = const_cast<LPWSTR>(entry.title);
        item.cchTextMax = static_cast<int>(kTextBufferSize);
        item.iImage = j;
        // The item's data points into playlist.entries, not at a copy of the path.
        item.lParam = reinterpret_cast<LPARAM>(entry.path);
        const LRESULT at = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (at < 0) {
            MessageBoxW(nullptr, u"Error", u"", MB_OK);
            continue;
        }
        LVITEMW folder{};
        folder.iSubItem = 1;
        folder.pszText = const_cast<LPWSTR>(entry.folder);
        // Column 1 is set on the row index that the insert returned.
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&folder));
    }
    SelectCurrentInView(playlist, list);
}

void SelectCurrentInView(const Playlist& playlist, HWND list) {
    if (CurrentEntry(playlist) == nullptr) return;
    LVITEMW state{};
    // One selected song: the one selected before (a tap, the previous current entry) is cleared.
    state.stateMask = LVIS_SELECTED;
    // Index -1 applies the state to every item: with state 0 this clears all selections before the
    // current row is selected.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(playlist.current),
                 reinterpret_cast<LPARAM>(&state));
    // FALSE asks for the whole row to be scrolled into view, not just part of it.
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(playlist.current), FALSE);
}

void ListPlaylists(const WCHAR* folder, HWND comboBox) {
    SendMessageW(comboBox, CB_RESETCONTENT, 0, 0);
    // In the manager's dialog the combo box has CBS_SORT, so it shows the names sorted whatever
    // order they arrive in.
    for (const std::u16string& name : EnumeratePlaylists(folder)) {
        SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}
