#include "dialogs/Dialogs.h"
#include "resources/Resources.h"
#include "shell/AppState.h"

HWND OpenDialog(UINT id, HWND owner, DLGPROC procedure) {
    const DialogTemplate* dialogTemplate = resources::Dialog(id);
    if (dialogTemplate == nullptr) return nullptr;
    HWND dialog = CreateDialogIndirectParamW(appState.instance, dialogTemplate, owner, procedure, 0);
    if (dialog != nullptr) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND OpenPlaylistManager(HWND item) {
    HWND dialog = OpenDialog(IDD_PLAYLISTS, item, PlaylistDialogProc);
    if (dialog == nullptr) return nullptr;
    // One pixel taller in place, without repainting: the device then lays the dialog out anew.
    RECT place{};
    GetWindowRect(dialog, &place);
    MoveWindow(dialog, place.left, place.top, place.right - place.left, place.bottom - place.top + 1, FALSE);
    return dialog;
}
