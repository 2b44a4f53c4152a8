/*
 * Maps the skin's command codes and seek positions onto player control's operations, so the skin's
 * controls reach playback only through these two handlers.
 */
#include "shell/PlayerCommands.h"

#include "dialogs/Dialogs.h"
#include "playlist/Playlist.h"
#include "shell/PlayerControl.h"
#include "shell/PlayerShell.h"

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
                StepPrevious(Shell().Settings().playlist);
            } else {
                StepNext(Shell().Settings().playlist);
            }
            // Only a running track is restarted; when stopped, the step just moves the current
            // entry. The pass-over direction follows the button, so Previous skips unplayable
            // entries backward.
            if (Shell().State().isPlaying) {
                StopPlayback();
                PlayCurrentEntry(code == CMD_PREVIOUS ? PassOver::Backward : PassOver::Forward);
            }
            break;
        case CMD_SEEK_DRAG:
            break;  // the held thumb's code; the seek itself comes through OnSkinSeek
        case CMD_VOLUME:
            SetVolume(Shell().View().GetVolume());
            break;
        case CMD_PLAYLISTS:
            OpenPlaylistManager(Shell().State().itemWindow);
            break;
        default:
            break;
    }
}

void OnSkinSeek(int ms) {
    if (Shell().State().engine) {
        Shell().State().engine->Seek(ms);
    }
    // Runs even without an engine, and then shows a position of 0.
    ShowPlaybackTime();
}
