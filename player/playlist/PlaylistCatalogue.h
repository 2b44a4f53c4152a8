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

// True when a playlist typed as name (without ".pl") fits where it goes: folder + name + ".pl"
// within a path buffer (kTextBufferSize with its terminator), and name + ".pl" within the file
// system's 255 bytes for a file name (UTF-8 on the host).
bool PlaylistNameFits(const WCHAR* folder, std::u16string_view name);

// Writes a new, empty playlist folder + name (the single byte "0"), then makes name current in
// the settings and writes them; true then. A playlist that could not be written (a name that is
// not a plain file name, a file the file system refuses) shows "Error writing playlist" with
// the path and returns false, and the settings stay as they were: it never becomes current.
// The current playlist in memory is not touched (callers reload it).
bool CreatePlaylist(Settings& settings, const WCHAR* folder, const WCHAR* name);

// Deletes folder + name and makes "default.pl" current (settings written). "default.pl" itself
// (in any case) is refused with a message and nothing changes; a name that is not a plain file
// name deletes nothing but still falls back to "default.pl". When the deleted file is the
// playlist in memory, that playlist is emptied and loses its file, so no edit writes it back.
// A missing "default.pl" is created (empty), so the playlist made current exists.
void DeletePlaylist(Settings& settings, const WCHAR* folder, const WCHAR* name);

// Reads folder + name into the current playlist (settings.playlist), with the settings'
// unavailable icon; returns the result of ReadPlaylist. A name that is not a plain file name
// (reaching outside the folder) is never read or written: "default.pl" is read instead and
// becomes settings.playlistName (in memory; the settings file is not written). An empty name
// reads as an unreadable playlist without a file ("Error reading playlist", false).
bool LoadPlaylistByName(Settings& settings, const WCHAR* folder, const WCHAR* name);
