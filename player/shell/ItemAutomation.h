// Optional automation of a home-screen item, for a host that runs with nobody at the screen
// (a headless demonstration, a benchmark). The host looks the two functions up by name in the
// item library (dlsym); a library without them is simply not automated. Both are C functions
// called on the host's UI thread, between messages, with the item window the library created
// or null for "the item of this library" (a host that keeps no record of the window).
//
// This header is self-contained so that the host can include it without the player's code.
#pragma once

#include "platform/messages.h"

struct TodayItemStatus {
    int playState;     // 0 stopped, 1 playing, 2 paused
    int entry;         // index of the current playlist entry, -1 when there is none
    int entryCount;    // entries in the current playlist
    int elapsedMs;     // playing time of the current track
    int durationMs;    // length of the current track (0 while stopped)
    WCHAR title[260];  // what plays: the track's title, else the entry's display name
    WCHAR path[260];   // the current entry's path (device path)
};

// Presses a control of the item as a tap in its middle would: "play", "stop", "pause",
// "previous", "next". False for an unknown name, a control the item does not show, or an
// item that has not started yet.
extern "C" BOOL TodayItemPress(HWND item, const char* control);
// Fills status; false when the window is not this library's item.
extern "C" BOOL TodayItemGetStatus(HWND item, TodayItemStatus* status);

using TodayItemPressFunction = BOOL (*)(HWND item, const char* control);
using TodayItemGetStatusFunction = BOOL (*)(HWND item, TodayItemStatus* status);
inline constexpr const char* TodayItemPressName = "TodayItemPress";
inline constexpr const char* TodayItemGetStatusName = "TodayItemGetStatus";
