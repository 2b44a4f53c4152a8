/*
 * Creates modeless dialogs from resource templates and shows them, and prepares full-screen
 * dialogs with their menu bars. OpenDialogOnePixelTaller wraps OpenDialog and grows the new window
 * by one pixel; OpenPlaylistManager opens the manager through it, owned by the item window.
 */
#include "dialogs/Dialogs.h"
#include "resources/Resources.h"
#include "shell/PlayerShell.h"

// Returns null, and creates nothing, when the resource has no template for id; a failed creation
// is also null and is never shown.
HWND OpenDialog(UINT id, HWND owner, DLGPROC procedure) {
    const DialogTemplate* dialogTemplate = resources::Dialog(id);
    if (dialogTemplate == nullptr) return nullptr;
    HWND dialog = CreateDialogIndirectParamW(Shell().State().instance, dialogTemplate, owner, procedure, 0);
    if (dialog != nullptr) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND OpenDialogOnePixelTaller(UINT id, HWND owner, DLGPROC procedure) {
    HWND dialog = OpenDialog(id, owner, procedure);
    if (dialog == nullptr) return nullptr;
    RECT place{};
    GetWindowRect(dialog, &place);
    // Only the height changes: a dialog 200 pixels high becomes 201, at the same place, without a
    // repaint (FALSE).
    MoveWindow(dialog, place.left, place.top, place.right - place.left, place.bottom - place.top + 1, FALSE);
    return dialog;
}

bool InitFullScreenDialog(HWND dialog, UINT menuBarId, UINT bitmapId, int images) {
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    SHInitDialog(&init);
    // A bitmapId of 0 gives an empty bitmap, so the bar gets no button images.
    gfx::UniqueBitmap buttons = bitmapId != 0 ? resources::Bitmap(bitmapId) : gfx::UniqueBitmap();
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = dialog;
    bar.nToolBarId = menuBarId;
    bar.hInstRes = Shell().State().instance;
    bar.nBmpId = static_cast<int>(bitmapId);
    bar.cBmpImages = images;
    bar.menuBar = resources::MenuBar(menuBarId);
    bar.bitmap = buttons.get();  // the bar copies its images
    return SHCreateMenuBar(&bar) != FALSE;
}

HWND OpenPlaylistManager(HWND item) {
    return OpenDialogOnePixelTaller(IDD_PLAYLISTS, item, PlaylistDialogProc);
}
