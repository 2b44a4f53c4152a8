// The settings record and the settings file "playlists\config" in the player folder: the names
// of the current playlist and skin, in the line-file form (two lines, nothing else).
// UI thread only.
#pragma once

#include <string_view>

#include "platform/imagelist.h"
#include "playlist/Playlist.h"
#include "playlist/TextBuffer.h"

struct Settings {
    // Icons loaded once at start-up from the library's resources (108, 110); not owned here.
    HICON unavailableIcon = nullptr;
    HICON spareIcon = nullptr;
    // File name of the current playlist in "playlists\", with ".pl"; empty until read.
    TextBuffer playlistName = {};
    // File name of the current skin in "skins\", with ".xml"; empty until read.
    TextBuffer skinName = {};
    // The current playlist (about 1.5 MB: keep the record in static or heap storage).
    Playlist playlist;
};

// Settings file path relative to the player folder.
inline constexpr const WCHAR* kSettingsFileName = u"playlists\\config";

// Reads the settings file (found from GetPlayerFolder each time). Line 1 replaces playlistName
// (also when empty), line 2 skinName, later lines are ignored; a line is kept even when it ends
// at the end of the file. False when the file cannot be opened: the record is then unchanged.
bool ReadSettings(Settings& settings);

// True when the settings file is there, whether or not it can be read.
bool SettingsFileExists();

// Fills an empty playlistName with "default.pl" and an empty skinName with defaultSkin, so that
// an empty or unreadable settings file still starts the player. Writes nothing: the file keeps
// what it holds until the user chooses a playlist or a skin.
void ApplySettingsDefaults(Settings& settings, std::u16string_view defaultSkin);

// Replaces the settings file with both names, atomically: the file holds the old or the new
// names, never a part. False (silently) when it cannot be written.
bool WriteSettings(const Settings& settings);
