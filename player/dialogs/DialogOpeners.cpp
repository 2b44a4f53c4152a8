// The manager's ways into the file browser and the skin chooser, one function each, so that
// the manager does not depend on how those dialogs are built.
#include "dialogs/Dialogs.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/SkinDialog.h"
#include "resources/Resources.h"

HWND OpenFileBrowser(HWND item) {
    return OpenDialogOnePixelTaller(IDD_FILE_BROWSER, item, FileBrowserDialogProc);
}

HWND OpenSkinDialog(HWND owner) { return OpenDialog(IDD_SKINS, owner, SkinDialogProc); }

// The tap has selected the tapped file alone.
void AddBrowserSelection(HWND dialog) {
    (void)dialog;
    AddSelectedFiles();
}
