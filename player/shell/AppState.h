// The player library's process-wide state. One instance, owned with the SkinLayout, the SkinView
// and the Settings by the PlayerShell (shell/PlayerShell.h), which lives as long as the library.
//
// UI thread only (the host's): the item window, player control, start-up and the dialogs. The
// playback thread never touches any of this; it reaches the item through posted messages.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "decoders/common/TrackInfo.h"
#include "engine/EngineTypes.h"
#include "engine/PlayerEngine.h"
#include "platform/imagelist.h"
#include "platform/ui.h"
#include "playlist/Settings.h"
#include "skin/SkinLayout.h"
#include "skin/SkinView.h"

struct AppState {
    // The library's instance handle: set when the library is loaded, cleared when it goes.
    HINSTANCE instance = nullptr;
    // The home-screen item window; null until InitializeCustomItem has made it.
    HWND itemWindow = nullptr;
    // Open dialogs (null while closed): kept with TrackDialog, ForgetDialog and LiveDialog.
    HWND playlistDialog = nullptr;
    HWND browserDialog = nullptr;

    // Playback was started by player control and not stopped since (paused included), as this
    // thread has seen it. Written by player control only; see the README on the play state.
    bool isPlaying = false;
    // While set, a play request that finds no playable entry shows no message.
    bool quietPlay = false;

    // Refresh protocol with the home screen.
    bool itemStarted = false;       // the first two refresh queries have been answered
    int refreshCount = 0;           // queries since the item's height was found to be 0
    bool restartRequested = false;  // the next query takes the skin's height (a skin change)
    bool backgroundPending = true;  // the watermark was just painted and must be captured
    bool managerFilling = false;    // the playlist manager fills its lists for the first time

    // The engine, from the first start-up until the item window is destroyed.
    std::unique_ptr<PlayerEngine> engine;
    int volumeLevel = 0;  // 0..100, last given to SetVolume
    bool openBusy = false;
    FormatInfo formatInfo = {};
    TrackInfo trackInfo = {};

    // The last start-up found no skin that loads: the item shows a one-line notice instead.
    bool skinMissing = false;

    // The skin's background rectangle: the whole item, painted on every WM_PAINT.
    RECT paintRect = {};

    // Folders, each ending with a backslash (empty base: relative names).
    WCHAR baseFolder[MAX_PATH] = {};
    WCHAR skinsFolder[MAX_PATH] = {};
    WCHAR playlistsFolder[MAX_PATH] = {};
    WCHAR helpFolder[MAX_PATH] = {};

    // Entries that exist but could not be played in this session, by path, with the reason in
    // words; the manager marks them in its list. An entry that plays again is taken out.
    std::map<std::u16string, std::u16string> unplayable;

    // Icon resource 108, loaded once at start-up and kept until the library goes (the
    // settings and the playlist refer to it without owning it).
    icons::UniqueIcon playerIcon;
};

// The dialog slots of AppState (playlistDialog, browserDialog): a slot names its dialog from
// the dialog's first message until it is destroyed, however it goes, and never another one's.
inline void TrackDialog(HWND& slot, HWND dialog) { slot = dialog; }
inline void ForgetDialog(HWND& slot, HWND dialog) {
    if (slot == dialog) slot = nullptr;
}
// The dialog a slot names while it is still a window, else null.
inline HWND LiveDialog(HWND slot) { return slot != nullptr && IsWindow(slot) ? slot : nullptr; }
