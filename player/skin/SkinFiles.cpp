/*
 * Lists the "*.xml" files of a skins folder, fills the skin chooser's combo box and selects in it,
 * and picks the default skin; each call enumerates the folder afresh.
 */
#include "skin/SkinFiles.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/files.h"
#include "platform/text.h"

std::vector<std::u16string> EnumerateSkinFiles(std::u16string_view skinsFolder) {
    std::vector<std::u16string> names;
    // Plain concatenation: the folder must end with its backslash.
    const std::u16string pattern = std::u16string(skinsFolder) + u"*.xml";
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE || find == nullptr) {
        return names;
    }
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.emplace_back(data.cFileName);
        }
    } while (FindNextFileW(find, &data));
    // Reached only after a successful FindFirstFileW; the early return has no handle to close.
    FindClose(find);
    return names;
}

void ListSkins(std::u16string_view skinsFolder, HWND comboBox) {
    SendMessageW(comboBox, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& name : EnumerateSkinFiles(skinsFolder)) {
        SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

bool SelectSkinInList(HWND comboBox, std::u16string_view skinFile) {
    const std::u16string name(skinFile);
    const LRESULT index = SendMessageW(comboBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(name.c_str()));
    // CB_FINDSTRINGEXACT from index -1 searches the whole list without regard to case. An empty
    // name is refused even if the list holds an empty entry.
    if (name.empty() || index == CB_ERR) {
        return false;
    }
    SendMessageW(comboBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return true;
}

std::u16string DefaultSkinFile(std::u16string_view skinsFolder) {
    std::vector<std::u16string> names = EnumerateSkinFiles(skinsFolder);
    // The file system ignores case, so "Default.XML" is the default skin too.
    for (const std::u16string& name : names) {
        if (text::CompareNoCase(name, u"default.xml") == 0) return name;
    }
    // This fallback compares code units, so case counts here: "B.xml" comes before "a.xml".
    const auto first = std::min_element(names.begin(), names.end());
    return first == names.end() ? std::u16string() : *first;
}
