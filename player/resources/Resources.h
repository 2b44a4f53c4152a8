// The library's own resources, built into the code: strings, icons, dialog templates, menus,
// menu bars and bitmaps, each by its number.
//
// Any thread; the texts and templates are constant data that live as long as the library, the
// icons and bitmaps are new objects for the caller.
#pragma once

#include "platform/dialogs.h"
#include "platform/gfx.h"
#include "platform/imagelist.h"
#include "platform/menubar.h"
#include "platform/types.h"

// Resource numbers.
constexpr UINT IDS_ITEM_CLASS = 1;      // the item window's class name
constexpr UINT IDI_PLAYER = 108;        // the player's icon; also marks unavailable songs
constexpr UINT IDI_PLAYER_SPARE = 110;  // asked for at start-up; the library has none

// Dialogs.
constexpr UINT IDD_ABOUT = 103;
constexpr UINT IDD_PLAYLISTS = 104;
constexpr UINT IDD_FILE_BROWSER = 120;
constexpr UINT IDD_PLAYLIST_NAME = 124;
constexpr UINT IDD_SKINS = 127;

// Menus and menu bars: the manager's "Menu" pop-up and its bar share 107.
constexpr UINT IDR_PLAYLISTS_MENU = 107;
constexpr UINT IDR_FILE_BROWSER_MENU = 122;
constexpr UINT IDR_SKINS_MENU = 130;

// Bitmaps.
constexpr UINT IDB_MANAGER_BUTTONS = 118;  // six 16 x 16 images: play, stop, plus, minus, up, down
constexpr int kManagerButtonImages = 6;
constexpr UINT IDB_LOGO = 126;  // 32 x 30, white is transparent

// Strings.
constexpr UINT IDS_COLUMN_SONG = 40023;
constexpr UINT IDS_COLUMN_PATH = 40024;
constexpr UINT IDS_MENU = 40037;

namespace resources {

// The string resource with this number, or null when there is none.
LPCWSTR String(UINT id);

// A new 16 x 16 icon for the resource number (the caller owns it), or null when the library
// has no such icon.
icons::UniqueIcon LoadIcon(UINT id);

// The dialog template with this number, or null.
const DialogTemplate* Dialog(UINT id);
// The pop-up menu / menu bar with this number, or null.
const MenuTemplate* Menu(UINT id);
const MenuBarTemplate* MenuBar(UINT id);
// A new bitmap drawn for the resource number (the caller owns it), or null.
gfx::UniqueBitmap Bitmap(UINT id);

}  // namespace resources
