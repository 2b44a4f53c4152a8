// The settings record: the names kept in the settings file "playlists\config" (SettingsNames,
// lists/SettingsNames.h), the icons loaded at start-up and the current playlist.
// UI thread only.
#pragma once

#include <string_view>

#include "lists/SettingsNames.h"
#include "platform/imagelist.h"
#include "playlist/Playlist.h"

struct Settings : SettingsNames {
    // Icons loaded once at start-up from the library's resources (108, 110); not owned here.
    HICON unavailableIcon = nullptr;
    HICON spareIcon = nullptr;
    // The current playlist (about 1.5 MB: keep the record in static or heap storage).
    Playlist playlist;
};

// Reads the names from the settings file (ReadSettingsNames): line 1 replaces playlistName (also
// when empty), line 2 skinName, later lines are ignored. False when the file cannot be opened:
// the record is then unchanged.
bool ReadSettings(Settings& settings);

// Fills an empty playlistName with "default.pl" and an empty skinName with defaultSkin, so that
// an empty or unreadable settings file still starts the player. Writes nothing: the file keeps
// what it holds until the user chooses a playlist or a skin.
void ApplySettingsDefaults(Settings& settings, std::u16string_view defaultSkin);

// Replaces the settings file with both names, atomically (WriteSettingsNames). False (silently)
// when it cannot be written.
bool WriteSettings(const Settings& settings);
