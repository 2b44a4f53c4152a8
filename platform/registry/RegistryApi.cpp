// The device's registry calls over the in-memory store.
#include <cstring>

#include "platform/registry.h"
#include "platform/text.h"
#include "registry/RegistryStore.h"

using registry::RegistryStore;

namespace {

// A null string becomes an empty view, so a null subkey names the key itself and a null value name
// the empty name.
std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, DWORD /*desiredAccess*/, HKEY* result) {
    // With no output pointer nothing else is checked; otherwise the result is cleared first so
    // every failure leaves it null.
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto& store = RegistryStore::Instance();
    auto path = store.Resolve(key, View(subKey));
    // A key that is neither a root nor an open handle gives ERROR_INVALID_HANDLE, kept apart from
    // a missing subkey's ERROR_FILE_NOT_FOUND.
    if (!path) return ERROR_INVALID_HANDLE;
    if (!store.KeyExists(*path)) return ERROR_FILE_NOT_FOUND;
    *result = store.OpenHandle(*path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
    auto& store = RegistryStore::Instance();
    auto path = store.Resolve(key, {});
    if (!path) return ERROR_INVALID_HANDLE;
    auto value = store.Value(*path, View(valueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    // The store holds only strings, so every value is reported as REG_SZ.
    if (type) *type = REG_SZ;
    // The size counts the terminating null: a 5-character value needs (5 + 1) * 2 = 12 bytes.
    const std::size_t needed = (value->size() + 1) * sizeof(char16_t);
    // With no buffer the call only reports the size it would need.
    if (!data) {
        if (dataSize) *dataSize = static_cast<DWORD>(needed);
        return ERROR_SUCCESS;
    }
    if (!dataSize) return ERROR_INVALID_PARAMETER;
    // A short buffer copies nothing, gets the needed size back and ERROR_MORE_DATA.
    if (*dataSize < needed) {
        *dataSize = static_cast<DWORD>(needed);
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->c_str(), needed);
    *dataSize = static_cast<DWORD>(needed);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Roots are not in the handle table, so closing one always succeeds.
    if (RegistryStore::RootPrefix(key)) return ERROR_SUCCESS;
    // A second close of the same handle fails with ERROR_INVALID_HANDLE.
    return RegistryStore::Instance().CloseHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace registry {

namespace {

std::optional<std::u16string> FullPath(HKEY root, std::u16string_view keyPath) {
    auto prefix = RegistryStore::RootPrefix(root);
    std::u16string_view rest = RegistryStore::Trim(keyPath);
    // An empty or all-backslash key path is refused, so these helpers never write values on a root
    // itself.
    if (!prefix || rest.empty()) return std::nullopt;
    // Example: HKEY_CURRENT_USER with "\\Software\\App\\" becomes "hkcu\\" plus the folded
    // "Software\\App".
    return *prefix + u'\\' + RegistryStore::Fold(rest);
}

}  // namespace

bool SetString(HKEY root, std::u16string_view keyPath, std::u16string_view valueName,
               std::u16string_view value) {
    auto path = FullPath(root, keyPath);
    // Failure comes only from a bad root or empty path; the store's SetString itself always
    // returns true.
    return path && RegistryStore::Instance().SetString(*path, valueName, value);
}

bool DeleteValue(HKEY root, std::u16string_view keyPath, std::u16string_view valueName) {
    auto path = FullPath(root, keyPath);
    return path && RegistryStore::Instance().DeleteValue(*path, valueName);
}

bool DeleteKey(HKEY root, std::u16string_view keyPath) {
    auto path = FullPath(root, keyPath);
    return path && RegistryStore::Instance().DeleteKey(*path);
}

}  // namespace registry
