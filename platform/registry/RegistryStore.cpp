/*
 * Stores registry keys as one ordered map from case-folded full paths (root prefix, backslash, key
 * path) to their named string values, beside a table from open-handle numbers to such paths.
 * Callers first resolve a root or an open handle plus a subkey into a full path, then pass that
 * path to the lookup and edit members. Every member that reads or changes either map holds the one
 * mutex for its whole body. SetString creates parent keys along the way, and DeleteKey removes a
 * key together with every key below it.
 */
#include "registry/RegistryStore.h"

#include "core/NoDestructor.h"
#include "platform/text.h"

namespace registry {

// Never destroyed, so that objects torn down at exit can still read and close keys.
RegistryStore& RegistryStore::Instance() {
    // Built on first use from whichever thread asks first.
    static platform::NoDestructor<RegistryStore> store;
    return store.get();
}

// Only these four roots have prefixes; any other HKEY is looked up in the handle table by the
// callers.
std::optional<std::u16string> RegistryStore::RootPrefix(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return u"hkcr";
    if (root == HKEY_CURRENT_USER) return u"hkcu";
    if (root == HKEY_LOCAL_MACHINE) return u"hklm";
    if (root == HKEY_USERS) return u"hku";
    return std::nullopt;
}

std::u16string RegistryStore::Fold(std::u16string_view s) {
    std::u16string out(s);
    // Stored and looked-up paths and names both pass through here, which is what makes every
    // comparison case-insensitive.
    for (char16_t& c : out) c = text::FoldCase(c);
    return out;
}

std::u16string_view RegistryStore::Trim(std::u16string_view path) {
    while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
    return path;
}

std::optional<std::u16string> RegistryStore::Resolve(HKEY key, std::u16string_view subKey) {
    std::lock_guard lock(mutex_);
    return ResolveLocked(key, subKey);
}

std::optional<std::u16string> RegistryStore::ResolveLocked(HKEY key, std::u16string_view subKey) {
    std::u16string base;
    // Roots are checked before the handle table.
    if (auto root = RootPrefix(key)) {
        base = *root;
    } else {
        auto it = handles_.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == handles_.end()) return std::nullopt;
        // A handle's stored path is already folded; only the new subkey part is folded below.
        base = it->second;
    }
    std::u16string_view rest = Trim(subKey);
    // An empty subkey yields the key's own path: HKEY_LOCAL_MACHINE with "" resolves to "hklm".
    if (!rest.empty()) base += u'\\' + Fold(rest);
    return base;
}

bool RegistryStore::KeyExists(const std::u16string& fullPath) {
    std::lock_guard lock(mutex_);
    // Roots (no backslash) always exist.
    return fullPath.find(u'\\') == std::u16string::npos || keys_.count(fullPath) != 0;
}

HKEY RegistryStore::OpenHandle(const std::u16string& fullPath) {
    std::lock_guard lock(mutex_);
    std::uintptr_t id = nextHandle_;
    // Handles run 0x1000, 0x1004, 0x1008 and so on; the counter only grows, so a closed handle
    // number is not issued again.
    nextHandle_ += 4;
    // The path is not checked here; RegOpenKeyExW calls KeyExists first.
    handles_.emplace(id, fullPath);
    return reinterpret_cast<HKEY>(id);
}

bool RegistryStore::CloseHandle(HKEY key) {
    std::lock_guard lock(mutex_);
    return handles_.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
}

std::optional<std::u16string> RegistryStore::Value(const std::u16string& fullPath, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    auto key = keys_.find(fullPath);
    if (key == keys_.end()) return std::nullopt;
    // Value names are folded like paths, so "Name" and "NAME" are the same value.
    auto value = key->second.find(Fold(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

bool RegistryStore::SetString(const std::u16string& fullPath, std::u16string_view name,
                              std::u16string_view value) {
    std::lock_guard lock(mutex_);
    // Create every parent so that each can be opened on its own.
    for (std::size_t pos = fullPath.find(u'\\'); pos != std::u16string::npos;
         pos = fullPath.find(u'\\', pos + 1)) {
        // operator[] adds an empty value map for a missing parent and leaves an existing one
        // untouched.
        keys_[fullPath.substr(0, pos)];
    }
    // A value of the same folded name is overwritten.
    keys_[fullPath][Fold(name)] = std::u16string(value);
    return true;
}

bool RegistryStore::DeleteValue(const std::u16string& fullPath, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    auto key = keys_.find(fullPath);
    return key != keys_.end() && key->second.erase(Fold(name)) != 0;
}

bool RegistryStore::DeleteKey(const std::u16string& fullPath) {
    std::lock_guard lock(mutex_);
    bool found = keys_.erase(fullPath) != 0;
    // The added backslash keeps siblings out: deleting "hkcu\\a" must not remove "hkcu\\ab".
    const std::u16string prefix = fullPath + u'\\';
    // In map order every descendant follows lower_bound(prefix) in one run, so the scan stops at
    // the first key outside it.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);) {
        it = keys_.erase(it);
        // Also true when only descendants existed. Open handles to removed paths stay in the
        // handle table, and Value on them finds nothing.
        found = true;
    }
    return found;
}

}  // namespace registry
