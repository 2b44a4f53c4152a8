// The resource data of the file browser and the skin chooser; ResourceLookup.cpp and
// Strings.cpp map their numbers to it. Constant data, any thread.
#pragma once

#include "platform/dialogs.h"
#include "platform/menubar.h"

// Strings.
constexpr UINT IDS_SELECT_ALL = 40001;      // the browser's menu-bar button
constexpr UINT IDS_SKIN_BUTTON = 40002;     // the skin chooser's menu-bar button: one space
constexpr UINT IDS_BROWSER_COLUMN = 40038;  // the file list's column

namespace resources::templates {

// The file browser (120) and its menu bar (122).
const DialogTemplate& FileBrowserDialog();
const MenuBarTemplate& FileBrowserMenuBar();
// The skin chooser (127) and its menu bar (130).
const DialogTemplate& SkinsDialog();
const MenuBarTemplate& SkinsMenuBar();
// Strings 40001, 40002 and 40038, or null for any other number.
LPCWSTR BrowserString(UINT id);

}  // namespace resources::templates
