#include "skin/SkinFiles.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"

std::vector<std::u16string> EnumerateSkinFiles(std::u16string_view skinsFolder) {
    std::vector<std::u16string> names;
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
    FindClose(find);
    return names;
}

std::u16string DefaultSkinFile(std::u16string_view skinsFolder) {
    std::vector<std::u16string> names = EnumerateSkinFiles(skinsFolder);
    // The file system ignores case, so "Default.XML" is the default skin too.
    for (const std::u16string& name : names) {
        if (text::CompareNoCase(name, u"default.xml") == 0) return name;
    }
    const auto first = std::min_element(names.begin(), names.end());
    return first == names.end() ? std::u16string() : *first;
}
