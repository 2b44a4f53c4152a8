// The registry: string values under predefined root keys, held in memory by the platform
// library and shared by the host and every plug-in of the process. Nothing is persisted: the
// host sets what an item needs (its "DLL" value) when it registers the item.
//
// Keys and value names are matched without regard to case, as on the device. Every call is
// thread-safe and may be made from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

struct PlatformRegistryKey;
using HKEY = PlatformRegistryKey*;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u});

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
// Result of a query whose buffer is too small (the size needed is returned).
constexpr DWORD ERROR_MORE_DATA = 234;

// Opens subKey below key (a root or an open key); an empty or null subKey opens key itself
// again. options and desiredAccess are accepted and ignored (every key is readable).
// Returns ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND when the key does not exist.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, DWORD desiredAccess, HKEY* result);
// Reads a value of an open key (null or empty name: the key's default value). The data is the
// string's UTF-16 units with a terminator; *dataSize is in bytes. With data null only the size
// is returned. A buffer smaller than the value gives ERROR_MORE_DATA and the size
// needed, and writes nothing. ERROR_FILE_NOT_FOUND when the value or its key does not exist.
// reserved is unused (pass nullptr).
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// Closes a key opened by RegOpenKeyExW; closing a root key is accepted and does nothing.
LONG RegCloseKey(HKEY key);

namespace registry {

// Sets a string value, creating the key and its parents. root must be one of the predefined
// roots above; keyPath is relative to it ("SOFTWARE\Microsoft\Today\Items\Tovrel Player").
// Returns false for an unknown root or an empty key path.
bool SetString(HKEY root, std::u16string_view keyPath, std::u16string_view valueName,
               std::u16string_view value);
// Removes a value; true when it existed.
bool DeleteValue(HKEY root, std::u16string_view keyPath, std::u16string_view valueName);
// Removes a key with its values and subkeys; handles still open on it then find nothing.
bool DeleteKey(HKEY root, std::u16string_view keyPath);

}  // namespace registry
