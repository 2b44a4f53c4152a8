// The playlist name dialog (124) and the about box (103).
#include "dialogs/DialogIds.h"
#include "resources/Resources.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

// The name dialog's label, edit box and Done button. The three items share a right edge: 9 + 95, 7
// + 97 and 54 + 50 all reach 104, which leaves 7 of the template's width of 111, the same margin
// as on the left.
const DialogItemTemplate kNameItems[] = {
    {WC_STATICW, u"Enter a playlist name:", IDC_STATIC, SS_LEFT, 9, 7, 95, 8, 0},
    {WC_EDITW, u"", IDC_PLAYLIST_NAME_EDIT, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 21, 97, 12,
     0},
    {WC_BUTTONW, u"Done", IDC_PLAYLIST_NAME_DONE, BS_PUSHBUTTON | WS_TABSTOP, 54, 38, 50, 14, 0},
};

// The item count comes from std::size, so an item added to kNameItems needs no other change. The
// height of 59 leaves 7 below the Done button, which ends at 38 + 14 = 52.
const DialogTemplate kNameDialog = {u"Playlist Name",
                                    DS_SETFONT | DS_CENTER | DS_MODALFRAME | WS_POPUP | WS_CAPTION,
                                    0,
                                    0,
                                    111,
                                    59,
                                    u"System",
                                    8,
                                    kNameItems,
                                    std::size(kNameItems),
                                    0};

// The first line's text is joined at compile time with TOVREL_VERSION, so that macro must expand
// to a string literal. All three items are centred text; the first, from 25 to 95, sits about the
// middle of the width of 119.
const DialogItemTemplate kAboutItems[] = {
    {WC_STATICW, u"Tovrel Player " TOVREL_VERSION, IDC_STATIC, SS_CENTER, 25, 7, 70, 8, 0},
    {WC_STATICW, u"Made by the Tovrel developers", IDC_STATIC, SS_CENTER, 28, 23, 62, 17, 0},
    {WC_STATICW, u"MP3, Ogg Vorbis, FLAC, Opus and WAV on your home screen", IDC_STATIC, SS_CENTER, 14, 46,
     91, 26, 0},
};

// The height of 79 leaves 7 below the last item, which ends at 46 + 26 = 72.
const DialogTemplate kAboutDialog = {u"Tovrel Player",
                                     DS_SETFONT | DS_CENTER | DS_MODALFRAME | WS_POPUP | WS_CAPTION,
                                     0,
                                     0,
                                     119,
                                     79,
                                     u"System",
                                     8,
                                     kAboutItems,
                                     std::size(kAboutItems),
                                     0};

}  // namespace

// Both return references to file-local constants that last as long as the program, so the lookup
// can hand out their addresses.
const DialogTemplate& PlaylistNameDialog() { return kNameDialog; }
const DialogTemplate& AboutDialog() { return kAboutDialog; }

}  // namespace resources::templates
