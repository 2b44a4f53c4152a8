// The dialog manager's part of the message loop: Enter and Escape become a dialog's commands,
// for every dialog (see dialogs.h). UI thread only.
#pragma once

#include <QWidget>

#include "platform/ui.h"

namespace ui {

// Installs the key handling on the application (once, from Initialize).
void InstallDialogManager();
// The window whose widget is `widget` or holds it (a control's inner widget), or null.
HWND WindowOfWidget(const QWidget* widget);
// Whether the window is a push button (BS_PUSHBUTTON or BS_DEFPUSHBUTTON).
bool IsPushButton(HWND window);

}  // namespace ui
