// Playlist files ("*.pl") in the line-file form (LineFile.h), read into and written from the
// playlist's contents. Line 1 is current in decimal, each further line the path of one entry.
// Titles and folders are worked out again on every read; the icons are the caller's, through
// the describer (ReadPlaylist in PlaylistFile.h adds them). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lists/PlaylistContents.h"
#include "platform/types.h"

// Called once for every entry read, in order (index 0, 1, ...), as soon as its line is read and
// its path set; available is EntryFileExists of the path. An unavailable entry already shows
// its path as its title and "File Unavailable" as its folder; an available one is left blank
// for the describer to fill. The file is still open (unshared) during the call.
using PlaylistEntryDescriber = std::function<void(std::int32_t index, bool available)>;

// Replaces the contents with the file at path. Sets filePath and blanks every entry first;
// then, when the file cannot be opened, shows "Error reading playlist" (text: the path) and
// returns false with count and current 0; when the file exists all the same (no permission, in
// use, a folder, a disk error), marks the contents unreadable so that no write replaces it. Reading stops
// after the 999th entry line; longer lines are cut at 259 characters.
bool ReadPlaylistContents(PlaylistContents& contents, const WCHAR* path,
                          const PlaylistEntryDescriber& describe = {});

// Writes current and every entry's path to path, replacing the file atomically (the file holds
// the old or the new playlist, never a part). On failure, and for an empty path (a playlist
// without a file), shows "Error writing playlist" (text: the path) and returns false; once per
// playlist until a write of it succeeds again. Refuses, silently, to write an unreadable
// playlist over its own file. The entries are never changed.
bool WritePlaylistContentsTo(const PlaylistContents& contents, const WCHAR* path);

// The bytes WritePlaylistContentsTo writes.
std::string PlaylistContentsBytes(const PlaylistContents& contents);
