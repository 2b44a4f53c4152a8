// Resource numbers to the data of each dialog. A dialog's templates live in a file of their own;
// add its numbers here.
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
        default:
            return nullptr;
    }
}

}  // namespace resources
