// The menu bar with the keyboard: F1 (the left soft key) takes the active window's bar and opens
// its first drop-down menu; while the bar is taken, Left and Right move along its buttons (a
// drop-down button opens its menu, another is shown pressed), Enter or Space presses the button,
// Escape gives the bar back. A menu that is open keeps its own keys (PopupMenuKey) but for a
// Right or Left it has no sub-menu for. UI thread only.
#pragma once

class QWidget;

namespace ui {

// Takes `bar` (a menu bar's widget) and starts at its first button.
void StartMenuBarKeys(QWidget* bar);
bool MenuBarKeysActive();
// A key pressed while the bar is taken (the caller takes every key meanwhile).
void MenuBarKey(int qtKey);

}  // namespace ui
