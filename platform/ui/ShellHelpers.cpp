// The shell's dialog set-up and the soft input panel.
#include "platform/menubar.h"
#include "ui/Screen.h"
#include "ui/WindowPart.h"

// Returns FALSE without SHIDIM_FLAGS in the mask, for an unknown window or without a screen. Any
// sizing flag makes the dialog full screen, which also stops SurfaceWidget drawing its border. On
// 240x320 the work area is y 26 to 293 (268 high); FULLSCREENNOMENUBAR extends it to 319 (294
// high), and SIZEDLG with the panel up ends it at 213 (188 high).
BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (info == nullptr || (info->dwMask & SHIDIM_FLAGS) == 0) {
        return FALSE;
    }
    ui::WindowPart* part = ui::PartOf(info->hDlg);
    ui::Screen* screen = ui::TheScreen();
    if (part == nullptr || screen == nullptr) {
        return FALSE;
    }
    const DWORD flags = info->dwFlags;
    part->doneButton = (flags & SHIDIF_DONEBUTTON) != 0;
    part->cancelButton = (flags & SHIDIF_CANCELBUTTON) != 0;
    if ((flags & SHIDIF_SIPDOWN) != 0) {
        SHSipPreference(info->hDlg, SIP_DOWN);
    }
    if ((flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) != 0) {
        QRect area = screen->WorkArea();
        if ((flags & SHIDIF_FULLSCREENNOMENUBAR) != 0) {
            area.setBottom(screen->height() - 1);
        } else if ((flags & SHIDIF_SIZEDLG) != 0 && screen->SipUp()) {
            area.setBottom(area.bottom() - ui::kSipHeight);
        }
        part->fullScreen = true;
        MoveWindow(info->hDlg, area.x(), area.y(), area.width(), area.height(), TRUE);
    }
    screen->Refresh();
    return TRUE;
}

// window is unused; any other state returns TRUE with the panel unchanged.
BOOL SHSipPreference(HWND window, SIPSTATE state) {
    (void)window;
    ui::Screen* screen = ui::TheScreen();
    if (screen == nullptr) {
        return FALSE;
    }
    switch (state) {
        case SIP_UP:
        case SIP_INPUTDIALOG:
            screen->SetSip(true);
            return TRUE;
        case SIP_DOWN:
        case SIP_FORCEDOWN:
            screen->SetSip(false);
            return TRUE;
        default:
            return TRUE;
    }
}

// Any flags without SIPF_ON lower the panel.
BOOL SipShowIM(DWORD flags) { return SHSipPreference(nullptr, (flags & SIPF_ON) != 0 ? SIP_UP : SIP_DOWN); }
