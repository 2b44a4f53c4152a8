// Taps on a list view (either kind): NM_CLICK to the list's parent with the row under the
// stylus, once Qt has updated the selection. UI thread only.
#pragma once

#include "platform/messages.h"

class QAbstractItemView;

namespace ui {

// Watches the view's viewport; the watcher is owned by the view.
void ReportTaps(QAbstractItemView* view, HWND list);

}  // namespace ui
