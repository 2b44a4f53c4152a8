// The item's side of the optional automation (declared in platform/today.h): presses, status,
// seeks, the volume and a listener that hears of every track start and of the end of the
// playlist. UI thread only.
#pragma once

#include "platform/today.h"

// Player control and the item window report to the host's listener, if one is installed.
// TrackStarted: a track has just started (after the engine's Play); PlaylistEnded: the end of
// a track left the player stopped.
void NotifyTrackStarted();
void NotifyPlaylistEnded();
// The item window is going: the host's listener hears nothing more.
void ForgetItemListener();
