// The settings file "playlists\config" in the player folder: the names of the current playlist
// and skin, in the line-file form (two lines, nothing else). The names are read and written
// apart from the rest of the settings record (Settings.h), which holds the current playlist
// with its icons. UI thread only.
#pragma once

#include "lists/TextBuffer.h"
#include "platform/types.h"

struct SettingsNames {
    // File name of the current playlist in "playlists\", with ".pl"; empty until read.
    TextBuffer playlistName = {};
    // File name of the current skin in "skins\", with ".xml"; empty until read.
    TextBuffer skinName = {};
};

// Settings file path relative to the player folder.
inline constexpr const WCHAR* kSettingsFileName = u"playlists\\config";

// Reads the settings file (found from GetPlayerFolder each time). Line 1 replaces playlistName
// (also when empty), line 2 skinName, later lines are ignored; a line is kept even when it ends
// at the end of the file. False when the file cannot be opened: the names are then unchanged.
bool ReadSettingsNames(SettingsNames& names);

// Replaces the settings file with both names, atomically: the file holds the old or the new
// names, never a part. False (silently) when it cannot be written.
bool WriteSettingsNames(const SettingsNames& names);

// True when the settings file is there, whether or not it can be read.
bool SettingsFileExists();
