// The library's own resources, built into the code: strings and icons by number. Dialog
// templates, menus and bitmaps join them with the dialogs.
//
// Any thread; the texts are constant and the icons are new objects for the caller.
#pragma once

#include "platform/imagelist.h"
#include "platform/types.h"

// Resource numbers.
constexpr UINT IDS_ITEM_CLASS = 1;      // the item window's class name
constexpr UINT IDI_PLAYER = 108;        // the player's icon; also marks unavailable songs
constexpr UINT IDI_PLAYER_SPARE = 110;  // asked for at start-up; the library has none

namespace resources {

// The string resource with this number, or null when there is none.
LPCWSTR String(UINT id);

// A new 16 x 16 icon for the resource number (the caller owns it), or null when the library
// has no such icon.
icons::UniqueIcon LoadIcon(UINT id);

}  // namespace resources
