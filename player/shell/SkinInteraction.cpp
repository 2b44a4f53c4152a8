/*
 * Maps pen events on the item to state changes of the SkinView and commands sent through its
 * callbacks. OnPenDown takes the first control, in a fixed order, whose rectangle holds the point.
 * It either acts at once or records that control in pressedControl. OnPenMove drags the recorded
 * control, and OnPenUp acts on it and clears it. The thumb and knob are hit by the rectangles last
 * drawn into the view, the buttons by the layout's rectangles.
 */
#include "shell/SkinInteraction.h"

#include <algorithm>

namespace {

// Edges included, as the device's hit testing does.
bool Contains(const RECT& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// A drawn thumb or knob has a size; before the first draw the rectangle is all zero.
bool WasDrawn(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

void Send(SkinView& view, PlayerCommand command) {
    if (view.commandCallback) {
        view.commandCallback(command);
    }
}

const RECT& Hit(const SkinView& view, SkinElementId id) { return view.layout->Element(id).hitRect; }

}  // namespace

bool OnPenDown(SkinView& view, int x, int y) {
    if (view.layout == nullptr) {
        return false;
    }
    // Play, stop and pause end the search when hit, whatever state they find.
    if (Contains(Hit(view, PlayButton), x, y)) {
        // From Stopped this sends CMD_PLAY, from Paused CMD_RESUME; while already Playing nothing
        // changes and no redraw is asked for.
        if (view.playState == PlayState::Stopped) {
            view.playState = PlayState::Playing;
            Send(view, CMD_PLAY);
            return true;
        }
        if (view.playState == PlayState::Paused) {
            view.playState = PlayState::Playing;
            Send(view, CMD_RESUME);
            return true;
        }
        return false;
    }
    if (Contains(Hit(view, StopButton), x, y)) {
        if (view.playState == PlayState::Playing || view.playState == PlayState::Paused) {
            view.playState = PlayState::Stopped;
            Send(view, CMD_STOP);
            return true;
        }
        return false;
    }
    if (Contains(Hit(view, PauseButton), x, y)) {
        if (view.playState == PlayState::Playing) {
            view.playState = PlayState::Paused;
            Send(view, CMD_PAUSE);
            return true;
        }
        return false;
    }
    if (Contains(Hit(view, PreviousButton), x, y)) {
        view.pressedControl = PRESSED_PREVIOUS;
        return true;
    }
    if (Contains(Hit(view, NextButton), x, y)) {
        view.pressedControl = PRESSED_NEXT;
        return true;
    }
    if (WasDrawn(view.thumbRect) && Contains(view.thumbRect, x, y)) {
        view.pressedControl = PRESSED_THUMB;
        return true;
    }
    if (WasDrawn(view.knobRect) && Contains(view.knobRect, x, y)) {
        // The starting x for the knob deltas computed in OnPenMove.
        view.lastDragX = x;
        view.pressedControl = PRESSED_KNOB;
        return true;
    }
    if (Contains(view.layout->Element(PlaylistButton).placement, x, y)) {
        view.pressedControl = PRESSED_PLAYLIST;
        // Unlike previous and next, the playlist command goes out at pen down; pressedControl is
        // still set so that pen up asks for a redraw.
        Send(view, CMD_PLAYLISTS);
        return true;
    }
    return false;
}

bool OnPenMove(SkinView& view, int x) {
    if (view.layout == nullptr) {
        return false;
    }
    if (view.pressedControl == PRESSED_THUMB) {
        const RECT& track = view.layout->Element(PositionTrack).placement;
        const long long thumbWidth = RectWidth(view.layout->Element(PositionThumb).placement);
        // Keeps the thumb's left edge within [track.left, track.right - thumbWidth], min first and
        // then max, so on a track narrower than the thumb it sits at track.left. For example, with
        // track 10..110 and thumb 20, x 200 gives 90 and x 0 gives 10.
        long long left = std::min<long long>(x, track.right - thumbWidth);
        left = std::max<long long>(left, track.left);
        view.thumbRect.left = ClampToLong(left);
        view.thumbRect.right = ClampToLong(left + thumbWidth);
        return true;
    }
    if (view.pressedControl == PRESSED_KNOB) {
        const long long d = (long long)x - view.lastDragX;
        // A move without horizontal change still turns the knob down a little.
        const long long volume = view.volume + d + (x > view.lastDragX ? 4 : -4);
        view.volume = int(std::clamp<long long>(volume, 0, 100));
        view.lastDragX = x;
        Send(view, CMD_VOLUME);
        return true;
    }
    return false;
}

int ThumbSeekPosition(const RECT& track, int thumbWidth, int thumbLeft, int duration) {
    // Travel is how far the left edge can move. For example, track 10..110 and thumb 20 give 80,
    // and a thumb released at left 50 on a 200000 ms duration seeks to (50 - 10) * 200000 / 80 =
    // 100000. The product is taken in long long before dividing.
    const long long travel = (long long)track.right - thumbWidth - track.left;
    if (travel <= 0) {
        return 0;  // the thumb cannot move on this track
    }
    const long long ms = ((long long)thumbLeft - track.left) * duration / travel;
    return int(std::clamp<long long>(ms, INT32_MIN, INT32_MAX));
}

bool OnPenUp(SkinView& view) {
    if (view.pressedControl == PRESSED_PREVIOUS) {
        Send(view, CMD_PREVIOUS);
    } else if (view.pressedControl == PRESSED_NEXT) {
        Send(view, CMD_NEXT);
    } else if (view.pressedControl == PRESSED_THUMB && view.layout != nullptr) {
        const int ms =
            ThumbSeekPosition(view.layout->Element(PositionTrack).placement,
                              int(ClampToLong(RectWidth(view.layout->Element(PositionThumb).placement))),
                              view.thumbRect.left, view.duration);
        if (view.seekCallback) {
            view.seekCallback(ms);
        }
    }
    // Every held control is cleared here, including the knob and the playlist button, which send
    // nothing at pen up.
    if (view.pressedControl >= 0) {
        view.pressedControl = PRESSED_NONE;
        return true;
    }
    return false;
}
