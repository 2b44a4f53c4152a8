// The playlist manager's dialog (104), its "Menu" pop-up and its menu bar (both 107).
#include "dialogs/DialogIds.h"
#include "resources/Resources.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

// The combo box sorts the playlist names itself (CBS_SORT). The list view shows report columns,
// lets one row be selected, and keeps the selection visible when it loses focus.
const DialogItemTemplate kItems[] = {
    {WC_COMBOBOXW, u"", IDC_PLAYLIST_COMBO, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0, 20, 137,
     66, 0},
    {WC_LISTVIEWW, u"", IDC_PLAYLIST_LIST,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 31, 136, 123, 0},
};

// Same style, size and font as the file browser's dialog, with its two controls at the same
// places.
const DialogTemplate kDialog = {
    u"Dialog", DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 140, 156, u"System", 8, kItems, std::size(kItems),
    0};

const MenuItemTemplate kPlaylistItems[] = {
    {u"Create", ID_PLAYLIST_CREATE, nullptr, 0},
    {u"Delete", ID_PLAYLIST_DELETE, nullptr, 0},
};

// "Playlist" carries no command (0) and opens the Create and Delete items as its pop-up.
const MenuItemTemplate kMenuItems[] = {
    {u"Playlist", 0, kPlaylistItems, std::size(kPlaylistItems)},
    {u"Skins", ID_SKINS, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {u"Help", ID_HELP, nullptr, 0},
    {u"About", ID_ABOUT, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {u"Cancel", ID_MANAGER_CANCEL, nullptr, 0},
};

const MenuTemplate kMenu = {kMenuItems, std::size(kMenuItems)};

// Images of bitmap 118: 0 play, 1 stop, 2 plus, 3 minus, 4 up, 5 down.
const MenuBarButtonTemplate kButtons[] = {
    {I_IMAGENONE, 0, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, u"Menu", &kMenu},
    {I_IMAGENONE, 0, TBSTYLE_SEP, nullptr, nullptr},
    {2, ID_ADD_SONGS, TBSTYLE_BUTTON, nullptr, nullptr},
    {3, ID_REMOVE_SONG, TBSTYLE_BUTTON, nullptr, nullptr},
    {I_IMAGENONE, 0, TBSTYLE_SEP, nullptr, nullptr},
    {4, ID_MOVE_UP, TBSTYLE_BUTTON, nullptr, nullptr},
    {5, ID_MOVE_DOWN, TBSTYLE_BUTTON, nullptr, nullptr},
    {I_IMAGENONE, 0, TBSTYLE_SEP, nullptr, nullptr},
    {0, ID_PLAY, TBSTYLE_BUTTON, nullptr, nullptr},
    {1, ID_STOP, TBSTYLE_BUTTON, nullptr, nullptr},
    {I_IMAGENONE, 0, TBSTYLE_SEP, nullptr, nullptr},
};

// The first button drops down kMenu; the others send their commands and draw the images of bitmap
// 118 listed above.
const MenuBarTemplate kMenuBar = {kButtons, std::size(kButtons)};

}  // namespace

// These accessors hand out references to constant data that lives for the whole program.
const DialogTemplate& PlaylistsDialog() { return kDialog; }
const MenuTemplate& PlaylistsMenu() { return kMenu; }
const MenuBarTemplate& PlaylistsMenuBar() { return kMenuBar; }

}  // namespace resources::templates
