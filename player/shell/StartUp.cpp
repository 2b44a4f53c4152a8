#include "shell/StartUp.h"

#include <memory>
#include <utility>

#include "lists/LineFile.h"
#include "lists/PlayerFolder.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "playlist/PlaylistCatalogue.h"
#include "resources/Resources.h"
#include "shell/PlayerControl.h"
#include "shell/PlayerShell.h"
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
    GetPlayerFolder(Shell().State().baseFolder);
    BuildFolder(Shell().State().skinsFolder, Shell().State().baseFolder, u"skins\\");
    BuildFolder(Shell().State().playlistsFolder, Shell().State().baseFolder, u"playlists\\");
    BuildFolder(Shell().State().helpFolder, Shell().State().baseFolder, u"help\\");

    // Icon 108 marks unavailable songs; the library has no icon 110, so the second stays null.
    if (!Shell().State().playerIcon) {
        Shell().State().playerIcon = resources::LoadIcon(IDI_PLAYER);
    }
    Shell().Settings().unavailableIcon = Shell().State().playerIcon.get();
    Shell().Settings().spareIcon = nullptr;

    // Saves write a temporary file and rename it; a kill in between leaves it behind.
    linefile::RemoveLeftoverTemporaryFiles(Shell().State().playlistsFolder);
    const bool settingsRead = ReadSettings(Shell().Settings());
    if (!settingsRead) {
        ShowStartUpError(u"Error in ReadConfig");
    }
    // An empty or unreadable file (a first run cut short) must not leave the player without a
    // playlist and a skin; the file itself is written only when the user chooses.
    if (settingsRead || SettingsFileExists()) {
        ApplySettingsDefaults(Shell().Settings(), DefaultSkinFile(Shell().State().skinsFolder));
    }
    if (!LoadPlaylistByName(Shell().Settings(), Shell().State().playlistsFolder,
                            Shell().Settings().playlistName)) {
        ShowStartUpError(u"Error in ReadPlayList");
    }
    // Built apart and put in use whole; its messages wait until then (a message box's loop
    // paints the item).
    auto skin = std::make_unique<SkinLayout>();
    SkinLoadMessages skinMessages;
    LoadSkin(*skin, Shell().State().skinsFolder, Shell().Settings().skinName, skinMessages);
    if (!SkinLoaded(*skin)) {
        // A skin that does not load must not leave the item invisible, with the skin chooser out
        // of reach: use the first skin that loads. The settings keep their name (only a choice
        // in the skin chooser writes them).
        LoadFallbackSkin(*skin, Shell().State().skinsFolder, Shell().Settings().skinName, skinMessages);
    }
    if (SkinLoaded(*skin)) {
        Shell().UseSkin(std::move(skin));
    } else {
        Shell().UseNoSkin();
    }
    ShowSkinLoadMessages(skinMessages);
    LoadResume();
    CreateEngine();
}
