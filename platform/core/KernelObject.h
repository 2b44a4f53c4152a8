// The object behind a HANDLE and the process-wide handle table. Internal to the platform.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/types.h"

// Base of every kernel object (file, event, thread, find search). Handles are the object's
// address; they are only ever dereferenced after the table has vouched for them.
struct PlatformObject {
    PlatformObject() = default;
    PlatformObject(const PlatformObject&) = delete;
    PlatformObject& operator=(const PlatformObject&) = delete;
    virtual ~PlatformObject() = default;
};

namespace platform {

// Adds an object to the table and returns its handle (null with ERROR_NOT_ENOUGH_MEMORY if the
// table cannot grow).
HANDLE RegisterHandle(std::shared_ptr<PlatformObject> object);

// The object behind a live handle, or null. Any thread.
std::shared_ptr<PlatformObject> LookupObject(HANDLE handle);

// The object behind a live handle if it has type T; otherwise null with ERROR_INVALID_HANDLE set.
template <typename T>
std::shared_ptr<T> LookupHandle(HANDLE handle) {
    auto typed = std::dynamic_pointer_cast<T>(LookupObject(handle));
    if (!typed) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return typed;
}

// Removes a handle of type T (any type when T is PlatformObject). False when the handle is not
// live or not of that type. The object is destroyed outside the table's lock.
template <typename T = PlatformObject>
bool UnregisterHandle(HANDLE handle);

bool UnregisterHandleIf(HANDLE handle, bool (*accepts)(const PlatformObject&));

template <typename T>
bool UnregisterHandle(HANDLE handle) {
    if constexpr (std::is_same_v<T, PlatformObject>) {
        return UnregisterHandleIf(handle, [](const PlatformObject&) { return true; });
    } else {
        return UnregisterHandleIf(
            handle, [](const PlatformObject& object) { return dynamic_cast<const T*>(&object) != nullptr; });
    }
}

}  // namespace platform
