// The commands the skin view passes to player control.
#pragma once

enum PlayerCommand {
    CMD_STOP = 0,
    CMD_PLAY = 1,
    CMD_PAUSE = 2,
    CMD_RESUME = 3,
    CMD_PREVIOUS = 4,
    CMD_NEXT = 5,
    CMD_SEEK_DRAG = 6,  // never sent: the held thumb's code in the view
    CMD_VOLUME = 7,
    CMD_PLAYLISTS = 8,
};
