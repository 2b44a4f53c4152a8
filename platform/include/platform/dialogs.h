// Dialogs from in-code templates, modeless (CreateDialogIndirectParamW) and modal
// (DialogBoxIndirectParamW), with the dialog procedure and item helpers. Positions and sizes
// in templates are dialog units, turned into pixels from the template font's average
// character width and height (x * baseX / 4, y * baseY / 8). UI thread only.
#pragma once

#include <cstddef>

#include "platform/controls.h"
#include "platform/ui.h"

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

// The default button, the one Enter presses when the focus is not on a push button. GETDEFID
// answers MAKELPARAM(id, DC_HASDEFID): the id set by SETDEFID (wParam), else the first
// BS_DEFPUSHBUTTON control, else IDOK (1).
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// One control of a template. className is a control class (controls.h) or a registered class.
struct DialogItemTemplate {
    LPCWSTR className;
    LPCWSTR text;
    int id;       // -1 (IDC_STATIC) for none
    DWORD style;  // WS_CHILD and WS_VISIBLE are implied unless the template says WS_POPUP
    short x;
    short y;
    short cx;
    short cy;
    DWORD exStyle;
};
constexpr int IDC_STATIC = -1;

struct DialogTemplate {
    LPCWSTR caption;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR fontFace;  // e.g. u"System"
    WORD pointSize;
    const DialogItemTemplate* items;
    std::size_t itemCount;
    DWORD exStyle;
};

// Creates the dialog and its controls, sends WM_INITDIALOG (wParam: the first control, lParam:
// param) and shows it when the template has WS_VISIBLE. The dialog is a top-level window of the
// screen owned by owner. Null on failure.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param);
// Runs the dialog modally: the owner is disabled, Qt's event loop (posted messages, timers,
// painting) runs until EndDialog, then the dialog is destroyed. Returns EndDialog's result,
// or -1 when the dialog could not be created.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param);
// Marks the dialog ended with a result and hides it; a modal dialog's loop returns. A modeless
// dialog stays until DestroyWindow.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The default dialog handling that a dialog procedure's FALSE answer falls back to.
//
// Every dialog, modeless ones included, gets the dialog manager's keys: Enter sends WM_COMMAND
// with the focused push button's id, else the default button's (DM_GETDEFID); Escape sends
// IDCANCEL; both as from the control of that id when there is one (BN_CLICKED), and nothing
// when that control is disabled. Keys go to the dialog that holds the focus, else to the
// active window.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels for a dialog.
BOOL MapDialogRect(HWND dialog, RECT* rect);
