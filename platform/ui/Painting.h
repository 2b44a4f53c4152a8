// Deferred painting: windows with a non-empty update region get WM_PAINT once the thread's
// queue has been drained, in creation order (parents before their children). UI thread only.
#pragma once

#include "platform/ui.h"

namespace ui {

// Asks for a paint pass after the messages waiting now.
void SchedulePaint();
// Sends WM_PAINT to every visible window with something to paint.
void PaintPending();
// Sends WM_PAINT to one window now if it has something to paint, preceded by WM_ERASEBKGND
// (wParam: a context clipped like the paint's) when erasing was asked.
void PaintNow(HWND window);

}  // namespace ui
