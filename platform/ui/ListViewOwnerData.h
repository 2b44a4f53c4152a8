// The owner-data list view (LVS_OWNERDATA): it holds a row count, a selection and its columns,
// and asks its parent for a row's text and image (LVN_GETDISPINFOW) only when the row is shown
// or a caller asks for it. A folder of 100,000 songs costs no more to show than a screenful.
// UI thread only.
#pragma once

class QWidget;

namespace ui {

class WindowPart;

QWidget* CreateOwnerDataListView(WindowPart& part, QWidget* parent);

}  // namespace ui
