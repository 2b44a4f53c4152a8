#include "lists/PlayerFolder.h"

#include <algorithm>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"

bool ReadRegistryString(const WCHAR* keyPath, const WCHAR* valueName, WCHAR* output) {
    output[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, 0, &key) != ERROR_SUCCESS) return false;
    WCHAR buffer[kTextBufferSize] = {};  // 520 bytes
    DWORD size = sizeof(buffer);
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return false;
    // The stored data need not be terminated: take what was returned, up to a terminator.
    std::u16string_view value(buffer, std::min<std::size_t>(size / sizeof(WCHAR), kTextBufferSize));
    value = value.substr(0, value.find(u'\0'));
    text::Copy(output, kTextBufferSize, value);
    return true;
}

void GetPlayerFolder(WCHAR* folder) {
    TextBuffer library = {};
    folder[0] = 0;
    if (!ReadRegistryString(kPlayerItemKey, kPlayerItemValue, library)) return;
    // Cut after the last backslash rather than a fixed file-name length, so a library file of
    // any name gives its real folder.
    const std::u16string_view path(library);
    const auto slash = path.rfind(u'\\');
    if (slash == std::u16string_view::npos) return;
    text::Copy(folder, kTextBufferSize, path.substr(0, slash + 1));
}
