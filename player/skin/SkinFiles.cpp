#include "skin/SkinFiles.h"

#include "platform/files.h"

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
