// The playlist and the catalogue shown in the manager's controls: the entries in a two-column
// list view, the current entry selected, the "*.pl" names in a combo box.
// UI thread only (the manager and the file browser).
#pragma once

#include "platform/ui.h"
#include "playlist/Playlist.h"

// Empties the list view, gives it the playlist's image list for small icons (shared, not
// handed over) and adds every entry: title in column 0 with image j and a pointer to the
// entry's path as its data, folder in column 1; then selects the current entry. An insert that
// fails shows "Error" (empty caption) and the fill goes on.
void FillPlaylistView(const Playlist& playlist, HWND list);
// Selects the current entry in the list view (and scrolls it into view); nothing when the
// playlist names no current entry.
void SelectCurrentInView(const Playlist& playlist, HWND list);
// Empties the combo box and adds the name of every "*.pl" file of the folder.
void ListPlaylists(const WCHAR* folder, HWND comboBox);
