// The file browser (dialog 120): walks the device's folders and adds the songs the user taps,
// or all of a folder's songs with "Select All", to the current playlist. Modeless, owned by the
// item window, opened from the playlist manager's plus button. UI thread only.
#pragma once

#include "platform/dialogs.h"

// Controls and commands of dialog 120 and its menu bar 122 (the list, 1007, is in DialogIds.h).
constexpr int IDC_BROWSER_FOLDERS = 1006;
constexpr UINT ID_SELECT_ALL = 40050;

INT_PTR FileBrowserDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The folder box reported a choice: goes up, into the chosen folder, or puts the selection back.
void OnFolderChosen(HWND dialog);

// Adds the files selected in the browser's list (in list order) to the current playlist, saved
// once; refreshes the manager if it is open, reports how many were added and lists the folder
// again with nothing selected. Does nothing while no browser is open.
void AddSelectedFiles();
