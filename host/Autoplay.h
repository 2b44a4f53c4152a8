// Headless play without a script: the host presses play on the first item that offers the
// optional automation (platform/today.h), prints every track the item reports as started,
// saves a screenshot every few seconds (and one at the end), and ends when the item reports the
// playlist's end. Between reports and screenshots the loop sleeps, waking once a second.
// UI thread only; runs the screen's event loop itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ItemEvents.h"
#include "TodayScreen.h"

namespace host {

struct AutoplayOptions {
    std::filesystem::path shotsDir;  // empty: a new folder under the system's temporary folder
    int shotEveryMs = 3000;          // 0: only the one at the end
    // Songs from the command line (absolute paths or URIs): appended and played from the first
    // of them instead of pressing play.
    std::vector<std::string> open;
};

// Removes "--shots DIR" and "--shot-every MS" from the arguments (they belong to the autoplay)
// into options. Returns an error text for a missing or bad value, else empty.
std::string TakeAutoplayArguments(std::vector<std::string>& args, AutoplayOptions& options);

// Plays the first automatable item's playlist once through. `events` is null when no item is
// automated. Returns the exit status: 0 after the playlist ended, 1 when no item could be
// played or a screenshot failed.
int RunAutoplay(TodayScreen& screen, ItemEvents* events, const AutoplayOptions& options);

}  // namespace host
