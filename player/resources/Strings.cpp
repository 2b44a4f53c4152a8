#include "resources/Resources.h"

namespace resources {

LPCWSTR String(UINT id) {
    switch (id) {
        case IDS_ITEM_CLASS:
            return u"VarnettPlayer";
        default:
            return nullptr;
    }
}

}  // namespace resources
