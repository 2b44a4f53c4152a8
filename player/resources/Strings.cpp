/*
 * Maps string resource numbers to constant UTF-16 literals; any other number is passed to the
 * browser's string table, and its answer is returned as given.
 */
#include "resources/BrowserTemplates.h"
#include "resources/Resources.h"

namespace resources {

LPCWSTR String(UINT id) {
    switch (id) {
        case IDS_ITEM_CLASS:
            return u"VarnettPlayer";
        case IDS_COLUMN_SONG:
            return u"Song";
        case IDS_COLUMN_PATH:
            return u"Path";
        case IDS_MENU:
            return u"Menu";
        default:
            return templates::BrowserString(id);
    }
}

}  // namespace resources
