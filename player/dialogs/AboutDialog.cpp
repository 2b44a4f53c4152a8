#include "dialogs/Dialogs.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG: {
            // The title bar's OK closes it for a user without keys (Enter and Escape do too).
            SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN};
            SHInitDialog(&init);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                DestroyWindow(dialog);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
