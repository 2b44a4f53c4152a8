/*
 * Maps keys to the automated item's controls. HandlePlayerKey first checks that the item still
 * offers automation and has a live window, then sends each player key to a helper. Where the
 * action depends on the item's state, the helper reads its status first, then calls press, seek or
 * setVolume on the item's window. Keys it does not know return false, so the screen can use them
 * for navigation.
 */
#include "ScreenKeys.h"

#include <algorithm>

namespace host {
namespace {

TodayItemStatus StatusOf(TodayItem& item) {
    TodayItemStatus status{};
    // A failed query gives a zero-initialized status rather than what the call left behind:
    // playState 0 (where SeekBy does nothing) and volume 0.
    if (!item.GetAutomation().status(item.Window(), &status)) {
        status = TodayItemStatus{};
    }
    return status;
}

void Press(TodayItem& item, const char* control) { item.GetAutomation().press(item.Window(), control); }

// Only playState 1 presses pause; any other state, a failed query included, presses play.
void TogglePlay(TodayItem& item) { Press(item, StatusOf(item).playState == 1 ? "pause" : "play"); }

void SeekBy(TodayItem& item, int deltaMs) {
    const TodayItemStatus status = StatusOf(item);
    if (status.playState == 0) {
        return;
    }
    // A negative duration counts as 0, so the clamp's range stays valid: elapsed 3000 ms minus
    // 5000 seeks to 0, and elapsed 58000 plus 5000 with duration 60000 seeks to 60000.
    const int end = std::max(status.durationMs, 0);
    item.GetAutomation().seek(item.Window(), std::clamp(status.elapsedMs + deltaMs, 0, end));
}

void VolumeBy(TodayItem& item, int delta) {
    // At volume 95, Up with step 10 sets 100, not 105.
    item.GetAutomation().setVolume(item.Window(), std::clamp(StatusOf(item).volume + delta, 0, 100));
}

}  // namespace

bool HandlePlayerKey(TodayItem& item, WPARAM key) {
    if (!item.GetAutomation().Available() || !IsWindow(item.Window())) {
        return false;
    }
    switch (key) {
        case VK_SPACE:
        case VK_MEDIA_PLAY_PAUSE:
            TogglePlay(item);
            return true;
        case VK_LEFT:
            SeekBy(item, -kKeySeekMs);
            return true;
        case VK_RIGHT:
            SeekBy(item, kKeySeekMs);
            return true;
        case VK_UP:
            VolumeBy(item, kKeyVolumeStep);
            return true;
        case VK_DOWN:
            VolumeBy(item, -kKeyVolumeStep);
            return true;
        case 'N':
        case VK_MEDIA_NEXT_TRACK:
            Press(item, "next");
            return true;
        case 'P':
        case VK_MEDIA_PREV_TRACK:
            Press(item, "previous");
            return true;
        case 'S':
        case VK_MEDIA_STOP:
            Press(item, "stop");
            return true;
        case 'L':
            Press(item, "playlist");
            return true;
        default:
            return false;
    }
}

const char* PlayerKeysText() {
    return "keys, with the screen focused:\n"
           "  Space, media play    play / pause          Left, Right   seek 5 s back / on\n"
           "  N, media next        next song             Up, Down      volume up / down\n"
           "  P, media previous    previous song         L             the playlist manager\n"
           "  S, media stop        stop\n";
}

}  // namespace host
