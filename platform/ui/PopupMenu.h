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
// A key while a menu is open: Up and Down move the highlight, Right (or Enter) opens the
// highlighted sub-menu, Left closes the innermost sub-menu, Enter chooses the highlighted
// entry, Escape closes the menus. Every key is the menu's while it is open. False for a Right
// with no sub-menu to open and a Left with none to close: the menu bar's keys move on then.
bool PopupMenuKey(int qtKey);

}  // namespace ui
