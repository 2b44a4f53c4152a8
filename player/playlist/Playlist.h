// The current playlist in memory and the operations that step through and edit it. Every edit
// writes the playlist file at once (WritePlaylist, PlaylistFile.h) and returns that result; a
// failed write shows "Error writing playlist" and leaves memory edited.
//
// UI thread only (the item window and its dialogs); no locking.
#pragma once

#include <string>
#include <vector>

#include "lists/PlaylistContents.h"
#include "platform/imagelist.h"

// The contents (entries, current, file) with the icons the playlist manager shows for them.
struct Playlist : PlaylistContents {
    // One 16 x 16 icon per entry read, icon i for entry i; a new list on every read. A control
    // given this list shares it and must not destroy it.
    icons::UniqueImageList imageList;
    // Icon for entries whose file is unavailable; not owned (set before each read).
    HICON unavailableIcon = nullptr;
};

// The current entry, or null when current names no entry (empty playlist, stored index out of
// range). Player control and the manager reach the current path through this.
const PlaylistEntry* CurrentEntry(const Playlist& playlist);

// Moves current forward (wrapping to 0) to the next entry whose file exists. When the first
// step lands on such an entry, writes the file and returns its result; when it had to skip,
// returns true without writing; when no entry's file exists, current ends where it was and the
// file is written.
bool StepNext(Playlist& playlist);
// Moves current back (no wrap: stays at 0) to the nearest earlier entry whose file exists, or to
// entry 0 when none does. Does not write the file.
void StepPrevious(Playlist& playlist);
// Swap the current entry with its neighbour; the moved entry stays current. Always write.
bool MoveCurrentUp(Playlist& playlist);
bool MoveCurrentDown(Playlist& playlist);
// Removes the current entry; current then names the entry that followed, or the new last one.
// The image list is left as it is until the next read. Always writes.
bool RemoveCurrent(Playlist& playlist);
// Appends an entry with only its path set (title and folder come with the next read) and makes
// it current, then writes. False without any change when the playlist is full.
bool AppendEntry(Playlist& playlist, const WCHAR* path);
// Which appended entry becomes current: the last (as appending one by one leaves it), or the
// first (a batch the user is about to hear from its start).
enum class AppendedCurrent { Last, First };
// Appends the paths in order as AppendEntry does, as many as fit, and writes the file once at
// the end (with Last, the same bytes as appending them one by one). Returns how many were
// appended; `written` is the write's result (true when nothing was appended and nothing written).
int AppendEntries(Playlist& playlist, const std::vector<std::u16string>& paths, bool& written,
                  AppendedCurrent current = AppendedCurrent::Last);
