// The player's folder, found from the home screen's registration of the item.
// UI thread (start-up and the dialogs); any thread would do, nothing is shared.
#pragma once

#include "lists/TextBuffer.h"
#include "platform/types.h"

// The registration the host writes for the item: its value "DLL" is the library's full path.
inline constexpr const WCHAR* kPlayerItemKey = u"SOFTWARE\\Microsoft\\Today\\Items\\Tovrel Player";
inline constexpr const WCHAR* kPlayerItemValue = u"DLL";

// Reads a string value of a key under HKEY_LOCAL_MACHINE into output (kTextBufferSize units).
// Values longer than 259 characters do not fit the 520-byte read buffer and fail. On failure
// output is the empty string and the result false.
bool ReadRegistryString(const WCHAR* keyPath, const WCHAR* valueName, WCHAR* output);

// The library's folder with its trailing backslash: the "DLL" value cut after its last
// backslash. Empty when the value is missing or has no backslash, so that the player's
// files are then looked for at relative paths. folder holds kTextBufferSize units.
void GetPlayerFolder(WCHAR* folder);
