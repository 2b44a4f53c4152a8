#include "shell/StartUp.h"

#include "lists/LineFile.h"
#include "lists/PlayerFolder.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "playlist/PlaylistCatalogue.h"
#include "resources/Resources.h"
#include "shell/AppState.h"
#include "shell/PlayerCommands.h"
#include "shell/PlayerControl.h"
#include "shell/ResumeFile.h"
#include "skin/SkinFallback.h"
#include "skin/SkinFiles.h"
#include "skin/SkinLoader.h"

namespace {

void BuildFolder(WCHAR* folder, const WCHAR* base, const char16_t* name) {
    text::Copy(folder, MAX_PATH, base);
    text::Append(folder, MAX_PATH, name);
}

void ShowStartUpError(const char16_t* message) { MessageBoxW(nullptr, message, u"", MB_OK); }

}  // namespace

void RunStartUp() {
    GetPlayerFolder(appState.baseFolder);
    BuildFolder(appState.skinsFolder, appState.baseFolder, u"skins\\");
    BuildFolder(appState.playlistsFolder, appState.baseFolder, u"playlists\\");
    BuildFolder(appState.helpFolder, appState.baseFolder, u"help\\");

    // Icon 108 marks unavailable songs; the library has no icon 110, so the second stays null.
    if (!appState.playerIcon) {
        appState.playerIcon = resources::LoadIcon(IDI_PLAYER);
    }
    settings.unavailableIcon = appState.playerIcon.get();
    settings.spareIcon = nullptr;

    // Saves write a temporary file and rename it; a kill in between leaves it behind.
    linefile::RemoveLeftoverTemporaryFiles(appState.playlistsFolder);
    const bool settingsRead = ReadSettings(settings);
    if (!settingsRead) {
        ShowStartUpError(u"Error in ReadConfig");
    }
    // An empty or unreadable file (a first run cut short) must not leave the player without a
    // playlist and a skin; the file itself is written only when the user chooses.
    if (settingsRead || SettingsFileExists()) {
        ApplySettingsDefaults(settings, DefaultSkinFile(appState.skinsFolder));
    }
    if (!LoadPlaylistByName(settings, appState.playlistsFolder, settings.playlistName)) {
        ShowStartUpError(u"Error in ReadPlayList");
    }
    LoadSkin(skinLayout, appState.skinsFolder, settings.skinName);
    if (!SkinLoaded(skinLayout)) {
        // A skin that does not load must not leave the item invisible, with the skin chooser out
        // of reach: use the first skin that loads. The settings keep their name (only a choice
        // in the skin chooser writes them).
        LoadFallbackSkin(skinLayout, appState.skinsFolder, settings.skinName);
    }
    appState.skinMissing = !SkinLoaded(skinLayout);
    skinView.Bind(skinLayout, OnSkinCommand, OnSkinSeek);
    appState.paintRect = skinLayout.BackgroundRect();
    LoadResume();
    CreateEngine();
}
