/*
 * Reads the state of combo boxes and list views by sending them their query messages, so tests can
 * assert on what the browser shows.
 */
#include "BrowserFixture.h"

#include "platform/controls.h"

namespace browser_test {

std::vector<std::u16string> BoxTexts(HWND box) {
    std::vector<std::u16string> texts;
    const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    // CB_ERR (-1) from the count message makes the loop run zero times.
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR buffer[MAX_PATH] = {};
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        texts.emplace_back(buffer);
    }
    return texts;
}

// CB_ERR (-1) means no item is selected.
int BoxSelection(HWND box) { return static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0)); }

std::vector<std::u16string> ListTexts(HWND list) {
    std::vector<std::u16string> texts;
    const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR buffer[MAX_PATH] = {};
        LVITEMW item{};
        item.pszText = buffer;
        item.cchTextMax = MAX_PATH;
        // With the zero-initialised iSubItem, this reads each item's first column.
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        texts.emplace_back(buffer);
    }
    return texts;
}

int SelectedCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)); }

}  // namespace browser_test
