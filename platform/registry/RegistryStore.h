// The registry's in-memory store: keys by full path (root prefix plus key path, case-folded),
// each with its string values, and the table of open key handles. One mutex guards both.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace registry {

class RegistryStore {
public:
    static RegistryStore& Instance();

    // Full folded path of subKey below key (a root or an open handle); nullopt for a bad key.
    std::optional<std::u16string> Resolve(HKEY key, std::u16string_view subKey);
    bool KeyExists(const std::u16string& fullPath);
    HKEY OpenHandle(const std::u16string& fullPath);
    bool CloseHandle(HKEY key);
    std::optional<std::u16string> Value(const std::u16string& fullPath, std::u16string_view name);

    bool SetString(const std::u16string& fullPath, std::u16string_view name, std::u16string_view value);
    bool DeleteValue(const std::u16string& fullPath, std::u16string_view name);
    bool DeleteKey(const std::u16string& fullPath);

    static std::optional<std::u16string> RootPrefix(HKEY root);
    static std::u16string Fold(std::u16string_view s);
    // Strips leading and trailing backslashes.
    static std::u16string_view Trim(std::u16string_view path);

private:
    std::optional<std::u16string> ResolveLocked(HKEY key, std::u16string_view subKey);

    std::mutex mutex_;
    // folded full path -> (folded value name -> value)
    std::map<std::u16string, std::map<std::u16string, std::u16string>> keys_;
    // handle id -> folded full path
    std::map<std::uintptr_t, std::u16string> handles_;
    std::uintptr_t nextHandle_ = 0x1000;
};

}  // namespace registry
