// Resuming where the user left off: the volume and the position in the current track, kept in
// a small file of the player's own, "playlists\resume", beside the settings file (which keeps
// only its two names). Written whole or not at all (a temporary file renamed over it) when
// playback stops or pauses and when the item window goes; read once, at the first start-up.
// Its form is in ResumePoint.h; a damaged file is ignored.
//
// UI thread only.
#pragma once

#include "platform/types.h"
#include "shell/ResumePoint.h"

inline constexpr const WCHAR* kResumeFileName = u"resume";

// At the first start-up of the library: reads the file from the playlists folder; a valid
// file sets the volume control and the player's volume and arms the position for the first
// play; when the entry it names (playlist, index and path) is still in the current playlist,
// that entry becomes current (the playlist file is not written). Later calls do nothing.
void LoadResume();
// Called by player control once the engine has opened `path` for playing: the remembered
// position when this is the first play since start-up and the current entry is the one the
// file names (same playlist, index and path), else 0. Disarms the position either way.
int TakeResumePosition(const WCHAR* path);
// Writes the volume, the current entry and `positionMs` (the position in it) to the file.
void SaveResume(int positionMs);
// The item window goes: saves the position of what plays, or keeps the one last saved.
void SaveResumeAtExit();
