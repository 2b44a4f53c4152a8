// The shell's dialog helpers: full-screen dialog set-up with the title bar's OK, menu bars at
// the bottom of the screen (text buttons, buttons from a bitmap strip, separators, a drop-down
// pop-up menu with sub-menus) and the soft input panel. Menus and menu bars are given as
// in-code templates. UI thread only.
#pragma once

#include <cstddef>

#include "platform/gfx.h"
#include "platform/ui.h"

// ---- Dialog set-up --------------------------------------------------------------------------
constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;         // the title bar shows OK, sending WM_COMMAND IDOK (1)
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;            // fit the work area above the soft input panel
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;  // fill the work area
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;            // lower the soft input panel
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
constexpr DWORD SHIDIF_CANCELBUTTON = 0x0080;  // the title bar shows a close mark, sending IDCANCEL (2)

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
BOOL SHInitDialog(SHINITDLGINFO* info);

// ---- Menus ----------------------------------------------------------------------------------
// One entry of a pop-up menu: text null is a separator; subItems non-null makes a sub-menu.
struct MenuItemTemplate {
    LPCWSTR text;
    UINT command;
    const MenuItemTemplate* subItems;
    std::size_t subItemCount;
};
struct MenuTemplate {
    const MenuItemTemplate* items;
    std::size_t itemCount;
};

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr int I_IMAGENONE = -2;

// One menu-bar button: an image of the bar's bitmap strip (I_IMAGENONE for a text button),
// the command sent as WM_COMMAND to the bar's owner, a text, and for TBSTYLE_DROPDOWN the
// pop-up menu it opens (its items' commands are sent the same way).
struct MenuBarButtonTemplate {
    int image;
    UINT command;
    BYTE style;
    LPCWSTR text;
    const MenuTemplate* popup;
};
struct MenuBarTemplate {
    const MenuBarButtonTemplate* buttons;
    std::size_t buttonCount;
};

constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
constexpr DWORD SHCMBF_HIDDEN = 0x0002;

// The device's record, with the in-code resources in place of resource numbers: `menuBar` is
// the bar's template and `bitmap` its button strip (cBmpImages images of equal width, the
// strip's height square; white is transparent), or null for text-only bars. The caller keeps
// the bitmap; the bar copies its images. hwndMB receives the bar, a window destroyed with
// hwndParent.
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
    const MenuBarTemplate* menuBar;
    HBITMAP bitmap;
};
// Creates the bar for hwndParent and shows it at the bottom of the screen while hwndParent is
// the active window. FALSE for a missing parent or template (unless SHCMBF_EMPTYBAR).
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// ---- Soft input panel -----------------------------------------------------------------------
enum SIPSTATE { SIP_UP = 0, SIP_DOWN, SIP_FORCEDOWN, SIP_UNCHANGED, SIP_INPUTDIALOG };
BOOL SHSipPreference(HWND window, SIPSTATE state);
constexpr DWORD SIPF_OFF = 0x0;
constexpr DWORD SIPF_ON = 0x1;
BOOL SipShowIM(DWORD flags);
