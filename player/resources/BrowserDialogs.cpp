// The file browser's dialog (120) and menu bar (122), the skin chooser's dialog (127) and menu
// bar (130), and their strings.
#include "dialogs/DialogIds.h"
#include "dialogs/FileBrowserDialog.h"
#include "dialogs/SkinDialog.h"
#include "resources/BrowserTemplates.h"
#include "resources/Resources.h"

namespace resources::templates {
namespace {

const DialogItemTemplate kBrowserItems[] = {
    {WC_COMBOBOXW, u"", IDC_BROWSER_FOLDERS, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 20, 137, 66, 0},
    // Not sorted by the control: the browser lists the subfolders above the files, each sorted;
    // the rows are the browser's own, asked for as they are shown.
    {WC_LISTVIEWW, u"", IDC_BROWSER_LIST,
     LVS_SMALLICON | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 31, 136, 123, 0},
};

const DialogTemplate kBrowserDialog = {
    u"Dialog",     DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 140, 156, u"System", 8,
    kBrowserItems, std::size(kBrowserItems),           0};

const MenuBarButtonTemplate kBrowserButtons[] = {
    {I_IMAGENONE, ID_SELECT_ALL, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, u"Select All", nullptr},
};
const MenuBarTemplate kBrowserMenuBar = {kBrowserButtons, std::size(kBrowserButtons)};

const DialogItemTemplate kSkinItems[] = {
    {WC_COMBOBOXW, u"", IDC_SKIN_COMBO, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0, 17, 84, 71,
     0},
};

const DialogTemplate kSkinDialog = {u"Select Skin",
                                    DS_SETFONT | WS_POPUP | WS_CAPTION,
                                    0,
                                    0,
                                    151,
                                    150,
                                    u"System",
                                    8,
                                    kSkinItems,
                                    std::size(kSkinItems),
                                    0};

// A single button whose text is one space; its command does nothing.
const MenuBarButtonTemplate kSkinButtons[] = {
    {I_IMAGENONE, ID_SKIN_NOTHING, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, u" ", nullptr},
};
const MenuBarTemplate kSkinMenuBar = {kSkinButtons, std::size(kSkinButtons)};

}  // namespace

const DialogTemplate& FileBrowserDialog() { return kBrowserDialog; }
const MenuBarTemplate& FileBrowserMenuBar() { return kBrowserMenuBar; }
const DialogTemplate& SkinsDialog() { return kSkinDialog; }
const MenuBarTemplate& SkinsMenuBar() { return kSkinMenuBar; }

LPCWSTR BrowserString(UINT id) {
    switch (id) {
        case IDS_SELECT_ALL:
            return u"Select All";
        case IDS_SKIN_BUTTON:
            return u" ";
        case IDS_BROWSER_COLUMN:
            return u"Col1";
        default:
            return nullptr;
    }
}

}  // namespace resources::templates
