// Resource numbers to the data of each dialog. A dialog's templates live in a file of their own;
// add its numbers here.
#include "resources/BrowserTemplates.h"
#include "resources/Resources.h"
#include "resources/Templates.h"

namespace resources {

const DialogTemplate* Dialog(UINT id) {
    switch (id) {
        case IDD_ABOUT:
            return &templates::AboutDialog();
        case IDD_PLAYLISTS:
            return &templates::PlaylistsDialog();
        case IDD_PLAYLIST_NAME:
            return &templates::PlaylistNameDialog();
        case IDD_FILE_BROWSER:
            return &templates::FileBrowserDialog();
        case IDD_SKINS:
            return &templates::SkinsDialog();
        default:
            return nullptr;
    }
}

const MenuTemplate* Menu(UINT id) {
    switch (id) {
        case IDR_PLAYLISTS_MENU:
            return &templates::PlaylistsMenu();
        default:
            return nullptr;
    }
}

const MenuBarTemplate* MenuBar(UINT id) {
    switch (id) {
        case IDR_PLAYLISTS_MENU:
            return &templates::PlaylistsMenuBar();
        case IDR_FILE_BROWSER_MENU:
            return &templates::FileBrowserMenuBar();
        case IDR_SKINS_MENU:
            return &templates::SkinsMenuBar();
        default:
            return nullptr;
    }
}

}  // namespace resources
