// The manager's ways into the file browser and the skin chooser, one function each, so that
// the manager does not depend on how those dialogs are built.
#include "dialogs/Dialogs.h"

// TODO(integration): OpenDialog(IDD_FILE_BROWSER, item, FileBrowserDialogProc), shown and made
// one pixel taller in place without repainting, as the manager is.
HWND OpenFileBrowser(HWND item) {
    (void)item;
    return nullptr;
}

// TODO(integration): OpenDialog(IDD_SKINS, owner, SkinDialogProc).
HWND OpenSkinDialog(HWND owner) {
    (void)owner;
    return nullptr;
}

// TODO(integration): AddSelectedFiles(dialog).
void AddBrowserSelection(HWND dialog) { (void)dialog; }
