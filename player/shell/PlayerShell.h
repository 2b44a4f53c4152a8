// The one owner of the shell's state: the AppState, the Settings with the current playlist, the
// SkinLayout in use and the SkinView, made when the library is loaded (in the order SkinLayout,
// SkinView, Settings, AppState) and destroyed in reverse when it goes. The item window, start-up,
// player control and the dialogs reach them through Shell(), never through globals of their own.
//
// Who changes what:
// - AppState: each field names its writer in AppState.h (player control the play fields, the
//   item window the refresh protocol, the dialogs their slots, start-up the folders).
// - Settings: start-up reads them; the dialogs change the names and the playlist, through the
//   playlist subsystem.
// - SkinView: player control sets its display state, the item window its pen and background.
// - SkinLayout: read-only to everyone. It is only ever replaced whole, by UseSkin, with a
//   layout that was built completely beforehand: a painter (or a message box's modal loop) sees
//   the old skin or the new one, never a half-loaded one.
//
// UI thread only (the host's). The playback thread never touches any of this.
#pragma once

#include <memory>

#include "playlist/Settings.h"
#include "shell/AppState.h"
#include "skin/SkinLayout.h"
#include "skin/SkinView.h"

class PlayerShell {
public:
    PlayerShell();
    ~PlayerShell();
    PlayerShell(const PlayerShell&) = delete;
    PlayerShell& operator=(const PlayerShell&) = delete;

    AppState& State() { return state_; }
    ::Settings& Settings() { return settings_; }
    SkinView& View() { return view_; }
    // The skin in use; empty (every rectangle empty) until a skin has been put in use.
    const SkinLayout& Layout() const { return *layout_; }

    // Puts a completely loaded skin in use in one step, with no message loop in between: the
    // view is bound to it (with player control's handlers), the item's paint rectangle taken
    // from it and the notice for a missing skin dropped; then the previous layout is released.
    // Messages about the load belong after this call (or before the layout was made).
    void UseSkin(std::unique_ptr<SkinLayout> skin);
    // No skin could be loaded: an empty layout, and the item shows its notice instead.
    void UseNoSkin();

private:
    std::unique_ptr<SkinLayout> layout_;
    SkinView view_;
    ::Settings settings_;
    AppState state_;
};

// The library's shell, made when the library is loaded.
PlayerShell& Shell();
