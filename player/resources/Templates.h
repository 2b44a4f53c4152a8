// The resource data of each dialog, kept in a file per dialog; ResourceLookup.cpp maps the
// numbers to them. Constant data, any thread.
#pragma once

#include "platform/dialogs.h"
#include "platform/menubar.h"

namespace resources::templates {

// The playlist manager (104), its "Menu" pop-up (107) and its menu bar (107).
const DialogTemplate& PlaylistsDialog();
const MenuTemplate& PlaylistsMenu();
const MenuBarTemplate& PlaylistsMenuBar();
// The playlist name dialog (124) and the about box (103).
const DialogTemplate& PlaylistNameDialog();
const DialogTemplate& AboutDialog();

}  // namespace resources::templates
