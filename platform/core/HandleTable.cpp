/*
 * Keeps every registered kernel object alive in one process-wide map keyed by the object's own
 * address, which is also the HANDLE given out. Registration, lookup and removal all take the
 * table's mutex. Lookup returns a shared_ptr, so an object stays alive for a caller even if
 * another thread closes the handle meanwhile. Removal moves the entry out so its destructor runs
 * after the lock is released.
 */
#include <mutex>
#include <new>
#include <unordered_map>

#include "core/KernelObject.h"
#include "core/NoDestructor.h"

namespace platform {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<PlatformObject*, std::shared_ptr<PlatformObject>> objects;
};

// Built on first use and never destroyed, so handle calls made while the process exits still find
// a valid table.
HandleTable& Table() {
    static platform::NoDestructor<HandleTable> table;
    return table.get();
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<PlatformObject> object) {
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto& table = Table();
        std::lock_guard hold(table.mutex);
        PlatformObject* key = object.get();
        table.objects.emplace(key, std::move(object));
        return key;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::shared_ptr<PlatformObject> LookupObject(HANDLE handle) {
    // Both sentinel values are refused before the lock is taken; neither is ever an object's
    // address in the map.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    auto& table = Table();
    std::lock_guard hold(table.mutex);
    auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

bool UnregisterHandleIf(HANDLE handle, bool (*accepts)(const PlatformObject&)) {
    std::shared_ptr<PlatformObject> removed;
    {
        auto& table = Table();
        std::lock_guard hold(table.mutex);
        auto found = table.objects.find(handle);
        // The predicate runs with the mutex held, so it must not call back into the table, since
        // std::mutex is not recursive.
        if (found == table.objects.end() || !accepts(*found->second)) {
            return false;
        }
        removed = std::move(found->second);
        table.objects.erase(found);
    }
    // `removed` dies here, outside the lock: a destructor may close files or wake waiters.
    return true;
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
    // Any live handle closes whatever its type; an unknown or already closed handle fails with
    // ERROR_INVALID_HANDLE.
    if (!platform::UnregisterHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
