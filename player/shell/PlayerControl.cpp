// Player control: playing, stopping, pausing and moving on through the playlist.
#include "shell/PlayerControl.h"

#include "platform/msgbox.h"
#include "platform/sync.h"
#include "platform/ui.h"
#include "playlist/Playlist.h"
#include "shell/AppState.h"
#include "shell/ItemAutomation.h"
#include "shell/ResumeFile.h"

namespace {

enum class EntryStart { Started, NothingPlayable, Unplayable, NoEngine };

// Removes every message of this kind still queued for the item window. With pause, waits a
// millisecond after each one so that a thread that is still posting can be drained too.
void RemoveQueued(UINT message, bool pause) {
    if (appState.itemWindow == nullptr) {
        return;  // a null filter would take every window's messages
    }
    MSG msg;
    while (PeekMessageW(&msg, appState.itemWindow, message, message, PM_REMOVE)) {
        if (pause) {
            Sleep(1);
        }
    }
}

void ShowNoValidSong() {
    if (!appState.quietPlay) {
        MessageBoxW(appState.itemWindow, u"No valid song available for playback on current playlist.",
                    u"Tovrel Player", MB_OK);
    }
    skinView.SetPlayState(0);
}

// One attempt at the current entry (skipping to the next existing file first).
EntryStart StartCurrentEntry() {
    Playlist& list = settings.playlist;
    skinView.SetPlayState(1);
    const PlaylistEntry* entry = CurrentEntry(list);
    if (entry == nullptr || !EntryFileExists(entry->path)) {
        const int before = list.current;
        StepNext(list);
        entry = CurrentEntry(list);
        // The step also ends on a missing file when the stored index named no entry.
        if (list.current == before || entry == nullptr || !EntryFileExists(entry->path)) {
            ShowNoValidSong();
            return EntryStart::NothingPlayable;
        }
    }
    SetVolume(skinView.GetVolume());
    if (!OpenAndStart(entry->path)) {
        if (!appState.engine) {
            skinView.SetPlayState(0);
            return EntryStart::NoEngine;
        }
        return EntryStart::Unplayable;
    }
    PlayerEngine& engine = *appState.engine;
    engine.SetNotifyWindow(appState.itemWindow);
    appState.trackInfo = TrackInfo{};
    if (engine.GetTrackInfo(appState.trackInfo)) {
        skinView.SetScrollingTitle(appState.trackInfo.title);
    }
    skinView.SetScrollOffset(0);
    skinView.SetDuration(engine.GetDuration());
    SetTimer(appState.itemWindow, PLAYER_TIMER_ID, PLAYER_TIMER_MS, OnPlaybackTimer);
    appState.isPlaying = true;
    NotifyTrackStarted();
    return EntryStart::Started;
}

// What the end of a track does before the next one starts: stop, then step forward. False when
// the step did not move forward (the end of the playlist, or nothing else playable).
bool StopAndStepAfterEnd() {
    StopPlayback();
    const int before = settings.playlist.current;
    StepNext(settings.playlist);
    return settings.playlist.current > before;
}

}  // namespace

void PlayCurrentEntry() {
    // An entry whose file exists but cannot be played is passed over as if it had ended, so the
    // player never sits in the playing state with nothing sounding. Each pass moves forward, so
    // this ends by the end of the playlist at the latest.
    while (StartCurrentEntry() == EntryStart::Unplayable) {
        if (!StopAndStepAfterEnd()) {
            return;
        }
    }
}

void StopPlayback() {
    if (appState.isPlaying && appState.engine) {
        SaveResume(appState.engine->GetPosition());
    }
    RemoveQueued(ENGINE_MSG_LEVELS, true);
    if (appState.engine) {
        appState.engine->SetNotifyWindow(nullptr);
    }
    skinView.SetPlayState(0);
    if (appState.engine) {
        appState.engine->Stop();
        appState.engine->Close();
    }
    // The run is over and posts nothing more. What it posted before the window was detached
    // belongs to the stopped track: its end must not start the next one.
    RemoveQueued(ENGINE_MSG_STATE, false);
    RemoveQueued(ENGINE_MSG_LEVELS, false);
    skinView.ResetTitle();
    skinView.SetElapsed(0);
    skinView.SetPosition(0);
    skinView.SetLevels(0, 0);
    skinView.SetLevels(1, 0);
    KillTimer(appState.itemWindow, PLAYER_TIMER_ID);
    RepaintWholeItem();
    appState.isPlaying = false;
}

void PausePlayback() {
    if (appState.engine && appState.engine->GetState() != PlayState::Paused) {
        appState.engine->TogglePause();
    }
    if (appState.isPlaying && appState.engine) {
        SaveResume(appState.engine->GetPosition());
    }
    skinView.SetLevels(0, 0);
    skinView.SetLevels(1, 0);
    RepaintWholeItem();
    KillTimer(appState.itemWindow, PLAYER_TIMER_ID);
}

void ResumePlayback() {
    if (appState.engine && appState.engine->GetState() != PlayState::Playing) {
        appState.engine->TogglePause();
    }
    SetTimer(appState.itemWindow, PLAYER_TIMER_ID, PLAYER_TIMER_MS, OnPlaybackTimer);
}

void PlayNextAfterEnd() {
    if (!StopAndStepAfterEnd()) {
        return;  // stopped, with the first playable entry current
    }
    PlayCurrentEntry();
    if (appState.playlistDialog != nullptr) {
        SendMessageW(appState.playlistDialog, PLAYLIST_MSG_SHOW_CURRENT, 0, 0);
    }
    RepaintWholeItem();
}

bool OpenAndStart(const WCHAR* path) {
    if (appState.openBusy) {
        return false;
    }
    if (!appState.engine) {
        return false;
    }
    appState.openBusy = true;
    PlayerEngine& engine = *appState.engine;
    if (!engine.Open(path)) {
        appState.openBusy = false;
        return false;
    }
    Sleep(0);
    // The first play after start-up goes on where the last session left this entry.
    if (const int resumeAt = TakeResumePosition(path); resumeAt > 0) {
        engine.Seek(resumeAt);
    }
    engine.GetFormatInfo(appState.formatInfo);
    // Attached before the run starts: a short track on a fast device can end before Play has
    // returned, and its end must still reach the item.
    engine.SetNotifyWindow(appState.itemWindow);
    const bool started = engine.Play();
    SetVolume(appState.volumeLevel);
    appState.openBusy = false;
    return started;
}

void OnPlaybackTimer(HWND, UINT, UINT_PTR, DWORD) {
    ShowPlaybackTime();
    InvalidateRect(appState.itemWindow, &skinLayout.titleFont.rect, FALSE);
    InvalidateRect(appState.itemWindow, &skinLayout.timeFont.rect, FALSE);
    InvalidateRect(appState.itemWindow, &skinLayout.Element(PositionTrack).placement, FALSE);
    UpdateWindow(appState.itemWindow);
}

void ShowPlaybackTime() {
    const int ms = appState.engine ? appState.engine->GetPosition() : 0;
    skinView.SetElapsed(ms / 1000);
    skinView.SetPosition(ms);
}
