// Player control: the layer between the user interface and the engine. Plays the current entry
// of the current playlist, stops, pauses, resumes, steps, seeks, sets the volume, and keeps the
// SkinView's display state (play state, time, duration, title, levels) in step.
//
// UI thread only: called by the SkinView's commands (PlayerCommands.h), by the item window
// when the engine reports the end of a track, and by the dialogs. The engine's playback thread
// reaches this side only through ENGINE_MSG_STATE and ENGINE_MSG_LEVELS posted to the item.
#pragma once

#include "platform/messages.h"

// The one-second timer on the item window while a track plays.
constexpr UINT_PTR PLAYER_TIMER_ID = 1;
constexpr UINT PLAYER_TIMER_MS = 1000;
// The timer on the item window that turns the pages of a notice in the title line (why an entry
// was passed over), and how long each page, a line that fits the title area, stays.
constexpr UINT_PTR PLAYER_NOTICE_TIMER_ID = 2;
constexpr UINT PLAYER_NOTICE_MS = 2000;
// Sent to the playlist manager so that it selects the new current entry.
constexpr UINT PLAYLIST_MSG_SHOW_CURRENT = WM_USER + 1;

// Which way an entry that exists but cannot be played is passed over: forward as at the end of
// a track (Next, play, the end of a track), or backward with StepPrevious's rules (Previous).
enum class PassOver { Forward, Backward };

// Plays the current entry; when its file is missing, the next playable one (which becomes
// current). No playable entry: the "No valid song ..." message (unless quietPlay) and stopped.
// An entry that exists but cannot be played is passed over in the given direction; the title
// line then says why for a few seconds ("Cannot play NAME: not an audio file") and the entry
// is noted in AppState's unplayable. A sound device that cannot be opened: "No sound device could
// be opened.", stopped, and the current entry kept. A run still going is stopped first (never
// opened over). Ends with the whole item redrawn, so the transport buttons show the new state;
// an open manager is told when the current entry moved.
void PlayCurrentEntry(PassOver direction = PassOver::Forward);
// Stops playback and resets the display. Queued engine messages of the run are discarded, so
// neither late levels nor the run's end act on the item afterwards.
void StopPlayback();
void PausePlayback();
void ResumePlayback();
// After the engine reported the end of a track (isPlaying already cleared): the next playable
// entry, or stopped on the first one when the step wrapped around.
void PlayNextAfterEnd();
// The run ended by itself (the item window got ENGINE_MSG_STATE with Stopped): isPlaying is
// cleared, the resume point goes back to the track's start, PlayNextAfterEnd runs, and the
// listener hears the end of the playlist when nothing plays after it.
void OnTrackEnded();
// The timer procedure: elapsed time and position into the view, then the areas that changed
// repainted at once.
void OnPlaybackTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time);
void ShowPlaybackTime();
// Opens the path in the engine and starts it; false when busy (a nested call), when nothing can
// open the file or when its run cannot start.
bool OpenAndStart(const WCHAR* path);
// Level 0..100; reaches the open output device as trunc(level x 655.35), else is kept for the
// next start.
void SetVolume(int level);
// Ends a notice in the title line without putting anything back (the item window goes).
void ForgetNotice();
void CreateEngine();
void DestroyEngine();
// Invalidates (0, 0, background width, background height) without erasing and updates at once.
void RepaintWholeItem();
