/*
 * Reads and writes the settings record by forwarding to the SettingsNames reader and writer, and
 * fills empty names with defaults in memory only.
 */
#include "platform/text.h"
#include "playlist/PlaylistCatalogue.h"
#include "playlist/Settings.h"

bool ReadSettings(Settings& settings) { return ReadSettingsNames(settings); }

void ApplySettingsDefaults(Settings& settings, std::u16string_view defaultSkin) {
    if (settings.playlistName[0] == 0)
        text::Copy(settings.playlistName, kTextBufferSize, kDefaultPlaylistName);
    if (settings.skinName[0] == 0) text::Copy(settings.skinName, kTextBufferSize, defaultSkin);
}

bool WriteSettings(const Settings& settings) { return WriteSettingsNames(settings); }
