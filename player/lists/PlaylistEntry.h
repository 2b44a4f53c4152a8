// One song of a playlist: its path as stored in the playlist file and the two texts the
// playlist manager shows, worked out when the file is read.
#pragma once

#include "lists/TextBuffer.h"

struct PlaylistEntry {
    // Full device path of the song.
    TextBuffer path = {};
    // The shell's display name of the file, or the path itself when the file is unavailable.
    TextBuffer title = {};
    // The folder part of the path with its trailing backslash, or "File Unavailable".
    TextBuffer folder = {};
};
