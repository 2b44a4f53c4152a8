#include "shell/PlayerCommands.h"

#include "dialogs/Dialogs.h"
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
            OpenPlaylistManager(appState.itemWindow);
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
