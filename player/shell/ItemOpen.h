// Songs given to the item from outside: the home screen's command line, files dropped on it and
// the desktop's "open with" over the session bus all come here, through TodayItemOpen
// (platform/today.h). They are appended as the file browser appends its files (its limit, its
// message when the playlist is full, one save); the first becomes current and plays, and the
// playlist manager, if open, shows them. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/today.h"

// Appends the songs of the locations (host paths or file:// URIs of files, folders and M3U, M3U8
// or PLS playlists) and plays the first. Everything left out is reported, one line each, to
// `report` (may be null). Returns how many were appended.
int OpenSongs(const std::vector<std::string>& locations, TodayItemReport report, void* context);
