// Adding the browser's chosen files to the current playlist, and the message that reports it.
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "playlist/Playlist.h"

struct AddedFiles {
    int chosen = 0;       // files the user chose
    int added = 0;        // entries appended to the playlist
    int gone = 0;         // chosen files that no longer exist (removed since the listing)
    int refused = 0;      // files that did not fit: the playlist holds kMaxPlaylistEntries
    bool written = true;  // the playlist file was saved (or nothing had to be saved)
};

// Appends the files (device paths, in order) that still exist, as many as the playlist holds,
// the last one (or the first, as `current` says) becoming current, and saves the playlist once.
AddedFiles AddFilesToPlaylist(Playlist& playlist, const std::vector<std::u16string>& paths,
                              AppendedCurrent current = AppendedCurrent::Last);

// The browser's message about an addition: "N File(s) added to playlist successfully." when
// every chosen file was added; otherwise how many of them were, and why the others were not.
// A failed save is said too (the songs are in the list but not in the file). Empty when
// nothing was chosen.
std::u16string AddedFilesMessage(const AddedFiles& result);
