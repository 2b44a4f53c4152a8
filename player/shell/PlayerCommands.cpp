// Player control's entry points for the skin (commands, seeks), the volume and the engine's
// lifetime.
#include "audio/WaveVolume.h"
#include "platform/wave.h"
#include "playlist/Playlist.h"
#include "shell/AppState.h"
#include "shell/PlayerControl.h"

void OnSkinCommand(PlayerCommand code) {
    switch (code) {
        case CMD_STOP:
            StopPlayback();
            break;
        case CMD_PLAY:
            PlayCurrentEntry();
            break;
        case CMD_PAUSE:
            PausePlayback();
            break;
        case CMD_RESUME:
            ResumePlayback();
            break;
        case CMD_PREVIOUS:
        case CMD_NEXT:
            if (code == CMD_PREVIOUS) {
                StepPrevious(settings.playlist);
            } else {
                StepNext(settings.playlist);
            }
            if (appState.isPlaying) {
                StopPlayback();
                PlayCurrentEntry(code == CMD_PREVIOUS ? PassOver::Backward : PassOver::Forward);
            }
            break;
        case CMD_SEEK_DRAG:
            break;  // the held thumb's code; the seek itself comes through OnSkinSeek
        case CMD_VOLUME:
            SetVolume(skinView.GetVolume());
            break;
        case CMD_PLAYLISTS:
            // The playlist manager comes with the dialogs; the tap's redraw is all for now.
            break;
        default:
            break;
    }
}

void OnSkinSeek(int ms) {
    if (appState.engine) {
        appState.engine->Seek(ms);
    }
    ShowPlaybackTime();
}

void SetVolume(int level) {
    appState.volumeLevel = level;
    if (!appState.engine) {
        return;
    }
    if (HWAVEOUT device = appState.engine->GetWaveDevice()) {
        waveOutSetVolume(device, WaveVolumeForLevel(level));
    }
}

void CreateEngine() {
    if (!appState.engine) {
        appState.engine = std::make_unique<PlayerEngine>();
    }
    SetVolume(appState.volumeLevel);
}

void DestroyEngine() { appState.engine.reset(); }

void RepaintWholeItem() {
    if (appState.itemWindow == nullptr) {
        return;
    }
    const RECT whole{0, 0, skinLayout.Width(), skinLayout.Height()};
    InvalidateRect(appState.itemWindow, &whole, FALSE);
    UpdateWindow(appState.itemWindow);
}
