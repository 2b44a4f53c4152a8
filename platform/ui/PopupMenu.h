// A pop-up menu drawn inside the device screen (so that screenshots show it and stylus taps in
// screen coordinates reach it), with sub-menus opening beside their entry. Choosing an entry
// posts WM_COMMAND with its command to the target window; a tap outside closes the menu.
// UI thread only.
#pragma once

#include <QWidget>

#include "platform/menubar.h"

namespace ui {

// Opens menu so that its bottom-left corner is at `anchor` (screen coordinates).
void OpenPopupMenu(const MenuTemplate& menu, HWND target, QPoint anchor);
void ClosePopupMenus();
bool PopupMenuOpen();

}  // namespace ui
