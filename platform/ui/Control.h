// A built-in control: its Qt widget and its messages. The control's window procedure hands
// every message to Handle; what it does not take goes to DefWindowProcW. UI thread only.
#pragma once

#include <QFont>

#include "platform/controls.h"

namespace ui {

class WindowPart;

class Control {
public:
    virtual ~Control() = default;
    // Sets `handled` when the message was the control's; returns the answer.
    virtual LRESULT Handle(WindowPart& part, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    // The font the control shows its text in (WM_SETFONT, or the dialog's font).
    virtual void ApplyFont(const QFont&) {}
    // The height the control takes when asked for `requested` (a combo box's template height
    // includes its drop-down list, which only shows when open).
    virtual int FittedHeight(int requested) const { return requested; }
};

// Sends WM_COMMAND (MAKEWPARAM(id, code), control) to the control's parent.
void NotifyCommand(const WindowPart& part, WORD code);
// Sends WM_NOTIFY with header to the control's parent; returns its answer.
LRESULT NotifyParent(const WindowPart& part, NMHDR& header);
// The procedure of every control class.
LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the control classes (called once by Initialize).
void RegisterControlClasses();

}  // namespace ui
