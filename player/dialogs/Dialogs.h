// The player's modeless dialogs: the playlist manager, the playlist name dialog, the about box
// and the help page, with the helpers that open them and the list notification handler that
// the manager shares with the file browser.
//
// UI thread only (the host's), like the item window: every procedure here runs inside the
// platform's message dispatch; nothing is thread-safe. Dialogs are created from the library's
// templates (resources::Dialog) and destroy themselves when they close.
#pragma once

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ui.h"

// Creates the modeless dialog of resource `id` owned by `owner` with `procedure`, shows it and
// returns it (null when the resource is missing or creation failed).
HWND OpenDialog(UINT id, HWND owner, DLGPROC procedure);

// OpenDialog, then one pixel taller in place without repainting (the device then lays the
// dialog out anew), as the manager and the file browser are opened.
HWND OpenDialogOnePixelTaller(UINT id, HWND owner, DLGPROC procedure);
// The set-up the full-screen dialogs share: the shell's full-screen initialisation with the
// title bar's OK and the input panel lowered, then menu bar `menuBarId` (with the button strip
// of bitmap `bitmapId` of `images` images, or none when 0). False when the bar cannot be made.
bool InitFullScreenDialog(HWND dialog, UINT menuBarId, UINT bitmapId = 0, int images = 0);

// The playlist manager (dialog 104), owned by the item window: shown, then made one pixel
// taller in place without repainting. The CMD_PLAYLISTS action.
HWND OpenPlaylistManager(HWND item);
INT_PTR PlaylistDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the playlist chosen in the manager's combo box as the current playlist and refills the
// list; while playing, playback moves to that playlist's current entry without a message.
void RefreshPlaylistView(HWND dialog);
// The WM_NOTIFY handler shared by the manager (list 1002) and the file browser (list 1007):
// a tap (NM_CLICK) and Enter on the focused list (NM_RETURN: the manager plays the selected
// song, the browser adds the selection or opens the selected folder). TRUE, with DWL_MSGRESULT
// TRUE, for an Enter it took; else 0.
LRESULT OnListNotify(HWND dialog, UINT message, int controlId, NMHDR* header);

// The playlist name dialog (124), owned by the manager: creates a playlist.
INT_PTR PlaylistNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The about box (103).
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the help page "TovrelPlayer.htm" of the help folder in the device's web browser. When
// no browser starts, a message box owned by owner says so and where the page's file is.
void OpenHelpPage(HWND owner);

// The dialogs of the file browser and the skin chooser, opened from the manager. Each returns
// the new dialog, or null.
HWND OpenFileBrowser(HWND item);
HWND OpenSkinDialog(HWND owner);
// A tap in the file browser's list: adds the files selected there to the playlist.
void AddBrowserSelection(HWND dialog);

// The look shared by the full-screen dialogs: the heading line at the top left (a single line in
// the rectangle, in the dialogs' heading font, transparent background) and bitmap 126 at
// (200, 3), white transparent.
void DrawDialogHeading(HDC dc, LPCWSTR text, RECT rect);
void DrawDialogLogo(HDC dc);
