// The catalogue of playlists: the "*.pl" files of the playlists folder; no index file. A
// playlist's name is its file name with ".pl"; "default.pl" cannot be deleted and becomes
// current when another playlist is deleted. Folders are passed with their trailing backslash.
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "playlist/Settings.h"

inline constexpr const WCHAR* kDefaultPlaylistName = u"default.pl";

// The names of the "*.pl" files of the folder in the order the file system gives them (what
// the manager's combo box lists). Empty when the folder is missing.
std::vector<std::u16string> EnumeratePlaylists(const WCHAR* folder);

// Appends ".pl" to name (a kTextBufferSize buffer the caller keeps using), then tells whether a
// playlist of that name exists in the folder, compared without regard to case.
bool PlaylistExists(const WCHAR* folder, WCHAR* name);

// True for a plain file name: not empty, no backslash or slash, not "." or "..".
bool IsPlainFileName(std::u16string_view name);

// True for a name the user may give a new playlist (typed without ".pl"): at most 255
// characters, none of \ / : * ? " < > | or a control character, and not only dots and spaces.
// Such a name names a file inside the playlists folder on every file system the player meets.
bool IsUsablePlaylistName(std::u16string_view name);

// Writes a new, empty playlist folder + name (the single byte "0"), then makes name current in
// the settings and writes them. A name that is not a plain file name is not created: it shows
// "Error writing playlist" with the path, as a name the file system refuses does, and still
// becomes current. The current playlist in memory is not touched (callers reload it).
void CreatePlaylist(Settings& settings, const WCHAR* folder, const WCHAR* name);

// Deletes folder + name and makes "default.pl" current (settings written). "default.pl" itself
// (in any case) is refused with a message and nothing changes; a name that is not a plain file
// name deletes nothing but still falls back to "default.pl".
void DeletePlaylist(Settings& settings, const WCHAR* folder, const WCHAR* name);

// Reads folder + name into the current playlist (settings.playlist), with the settings'
// unavailable icon; returns the result of ReadPlaylist. A name that is not a plain file name
// (reaching outside the folder) is never read or written: "default.pl" is read instead and
// becomes settings.playlistName (in memory; the settings file is not written). An empty name
// reads as an unreadable playlist without a file ("Error reading playlist", false).
bool LoadPlaylistByName(Settings& settings, const WCHAR* folder, const WCHAR* name);
