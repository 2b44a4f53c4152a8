// Control ids and commands of the player's dialogs and menus, as the resources number them.
#pragma once

#include "platform/types.h"

// Playlist manager (dialog 104).
constexpr int IDC_PLAYLIST_LIST = 1002;
constexpr int IDC_PLAYLIST_COMBO = 1003;
// The file browser's list (dialog 120), which shares the manager's notification handler.
constexpr int IDC_BROWSER_LIST = 1007;
// Playlist name dialog (124).
constexpr int IDC_PLAYLIST_NAME_EDIT = 1008;
constexpr int IDC_PLAYLIST_NAME_DONE = 1009;

// Commands of the manager's menu bar and "Menu" pop-up (107).
constexpr UINT ID_ABOUT = 40005;
constexpr UINT ID_PLAY = 40007;
constexpr UINT ID_STOP = 40008;
constexpr UINT ID_HELP = 40010;
constexpr UINT ID_MANAGER_CANCEL = 40023;
constexpr UINT ID_REMOVE_SONG = 40032;
constexpr UINT ID_ADD_SONGS = 40034;
constexpr UINT ID_PLAYLIST_CREATE = 40039;
constexpr UINT ID_PLAYLIST_DELETE = 40040;
constexpr UINT ID_MOVE_UP = 40042;
constexpr UINT ID_MOVE_DOWN = 40045;
constexpr UINT ID_SKINS = 40051;
