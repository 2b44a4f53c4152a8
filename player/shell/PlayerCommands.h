// The skin's commands and seeks, turned into player control's operations (PlayerControl.h). The
// SkinView is bound to these two at start-up and when a skin is chosen; the automation's presses
// and volume take the same road.
//
// UI thread only. Calls go one way: from here into player control, never back.
#pragma once

#include "skin/PlayerCommand.h"

// CMD_PREVIOUS and CMD_NEXT step the playlist and, while playing, stop and play the new current
// entry; CMD_SEEK_DRAG and codes above CMD_PLAYLISTS do nothing.
void OnSkinCommand(PlayerCommand code);
// Seeks the engine to ms from the track's start, then shows the new time.
void OnSkinSeek(int ms);
