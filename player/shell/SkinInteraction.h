// Taps and drags on the item, handled over the SkinView's state: which control was hit, the
// view's own state change, and the command or seek sent to player control through the view's
// callbacks. Each handler answers whether the item must be redrawn.
//
// UI thread only (the item window's procedure); the callbacks run synchronously inside.
#pragma once

#include "skin/SkinView.h"

// Pen down at (x, y) in item coordinates. The transport buttons act at once (play, resume,
// stop, pause); previous, next, the thumb, the knob and the playlist button are held until the
// pen comes up. The thumb and the knob are hit where they were last drawn, so before the first
// draw they cannot be hit.
bool OnPenDown(SkinView& view, int x, int y);
// Pen moved to x while down: drags the thumb along the track or turns the volume knob.
bool OnPenMove(SkinView& view, int x);
// Pen up: previous and next act now, a held thumb seeks to where it was let go.
bool OnPenUp(SkinView& view);

// Where a thumb released at left edge thumbLeft seeks to, for a track (placement) and a thumb
// of width thumbWidth: proportional to the travel, 0 on a track no wider than the thumb.
int ThumbSeekPosition(const RECT& track, int thumbWidth, int thumbLeft, int duration);
