// The skin chooser (dialog 127): the skin files of the skins folder in a combo box and a
// preview of the skin in use. A choice takes effect at once (the skin built whole, then put in
// use and written to the settings); OK asks the item to take the new skin's height at the next
// refresh query, without running the start-up again (playback and the playlist go on as they
// are). Modeless, owned by the playlist manager. UI thread only.
#pragma once

#include "platform/dialogs.h"

// Controls and commands of dialog 127 and its menu bar 130.
constexpr int IDC_SKIN_COMBO = 1010;
constexpr UINT ID_SKIN_NOTHING = 40055;  // the menu bar's one button, which does nothing

INT_PTR SkinDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Applies the skin chosen in the dialog's combo box. A skin that does not load gets the
// loader's message (or one saying it has nothing to show), and the previous skin stays in use,
// in the settings and selected in the box. True when the chosen skin is now in use.
bool ApplySkinChoice(HWND dialog);
