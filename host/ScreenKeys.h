// The player's keys on the home screen: with the screen focused, Space plays and pauses,
// Left/Right seek 5 s, Up/Down turn the volume, N/P go to the next or previous song, S stops,
// L opens the item's list of songs, and the desktop's media keys (play/pause, next, previous,
// stop) do what their names say. Each acts on the screen's first automated item through its
// automation (platform/today.h), exactly as the matching tap on its skin, and is handled
// before the key reaches the item. UI thread only.
#pragma once

#include "TodayItem.h"
#include "platform/ui.h"

namespace host {

inline constexpr int kKeySeekMs = 5000;
inline constexpr int kKeyVolumeStep = 10;

// Acts on the item for a player key and returns true; false for any other key (the screen
// handles it as before).
bool HandlePlayerKey(TodayItem& item, WPARAM key);

// The lines of --help and the help page that list the keys.
const char* PlayerKeysText();

}  // namespace host
