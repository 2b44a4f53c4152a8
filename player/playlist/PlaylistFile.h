// Playlist files: "*.pl" in the line-file form (LineFile.h). Line 1 is current in decimal, each
// further line the path of one entry; titles, folders and icons are worked out again from the
// file system on every read. The file's text is read and written by lists/PlaylistText.h;
// this adds the icons. UI thread only.
#pragma once

#include <string>

#include "platform/types.h"
#include "playlist/Playlist.h"

// Replaces the playlist's contents with the file at path. Sets filePath, blanks every entry and
// makes a new image list first; then, when the file cannot be opened, shows "Error reading
// playlist" (text: the path) and returns false with count and current 0. Reading stops
// after the 999th entry line; longer lines are cut at 259 characters. Each entry whose file
// exists gets the shell's display name, its folder and small icon; any other entry shows its
// path, "File Unavailable" and unavailableIcon. The image list keeps one image per entry.
bool ReadPlaylist(Playlist& playlist, const WCHAR* path);

// Writes current and every entry's path to path, replacing the file atomically (the file holds
// the old or the new playlist, never a part). On failure shows "Error writing playlist" (text:
// the path) and returns false; the playlist in memory is never changed.
bool WritePlaylistTo(const Playlist& playlist, const WCHAR* path);
// WritePlaylistTo the playlist's own filePath.
bool WritePlaylist(const Playlist& playlist);

// The bytes WritePlaylistTo writes (for tests and tools).
std::string PlaylistFileBytes(const Playlist& playlist);
