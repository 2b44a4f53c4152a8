/*
 * Keeps the process-wide table from window handles to window objects. Creation stamps the calling
 * thread and its queue on a new Window, draws the next number from a counter that only grows,
 * turns it into the handle and stores a shared owner under that handle. Lookups and per-thread
 * listings hand out further shared owners under the same mutex, so a window found on one thread
 * stays alive while another thread unregisters it. UnregisterWindow only drops the table's owner,
 * and no handle is issued twice.
 */
#include "messages/Window.h"

#include <map>
#include <mutex>

#include "core/NoDestructor.h"
#include "platform/sync.h"

namespace messages {
namespace {

// One mutex guards both the map and the counter, so handing out an id and storing the window
// happen as one step.
struct Registry {
    std::mutex mutex;
    // Ordered by handle, which is creation order.
    std::map<std::uintptr_t, std::shared_ptr<Window>> windows;
    // Starts at 1, so the first handle is 0x10000 + 1 * 4 = 0x10004 and the base value itself is
    // never issued.
    std::uintptr_t nextId = 1;
};

Registry& TheRegistry() {
    static platform::NoDestructor<Registry> registry;
    return registry.get();
}

// Handle values are spaced out and start away from zero so that small integers and
// pointers never look like windows.
constexpr std::uintptr_t kHandleBase = 0x10000;
constexpr std::uintptr_t kHandleStep = 4;

// Example: id 3 gives 0x10000 + 3 * 4 = 0x1000C; consecutive windows sit 4 apart.
HWND HandleFromId(std::uintptr_t id) { return reinterpret_cast<HWND>(kHandleBase + id * kHandleStep); }

}  // namespace

std::shared_ptr<Window> CreateWindowObject(WNDPROC procedure, void* userData) {
    auto window = std::make_shared<Window>();
    // Thread and queue are the caller's, so this must run on the thread that is to own the window.
    window->threadId = GetCurrentThreadId();
    window->queue = CurrentQueue();
    window->procedure = procedure;
    window->userData = userData;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const std::uintptr_t id = registry.nextId++;
    window->handle = HandleFromId(id);
    // The key is the handle's integer value; every lookup converts the HWND back the same way.
    registry.windows.emplace(reinterpret_cast<std::uintptr_t>(window->handle), window);
    return window;
}

std::shared_ptr<Window> FindWindowObject(HWND handle) {
    // A null handle returns at once without taking the lock.
    if (handle == nullptr) {
        return nullptr;
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.windows.find(reinterpret_cast<std::uintptr_t>(handle));
    // The caller gets its own shared owner, so the window outlives a later UnregisterWindow for as
    // long as the caller holds it.
    return it == registry.windows.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> WindowsOfThread(DWORD threadId) {
    std::vector<std::shared_ptr<Window>> result;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // The map is ordered by handle, which grows with each creation, so the result comes out in
    // creation order.
    for (const auto& [key, window] : registry.windows) {
        if (window->threadId == threadId) {
            result.push_back(window);
        }
    }
    return result;
}

LRESULT CallProcedure(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || window->procedure == nullptr) {
        return 0;
    }
    // Runs without the registry lock, so the procedure may itself create, find or unregister
    // windows.
    return window->procedure(window->handle, message, wParam, lParam);
}

void UnregisterWindow(HWND handle) {
    std::shared_ptr<Window> removed;
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        auto it = registry.windows.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == registry.windows.end()) {
            // An unknown or already removed handle is a no-op, so unregistering twice is harmless.
            return;
        }
        // The last owner is moved into a local instead of being destroyed by erase; a destructor
        // that called back into the registry would otherwise deadlock on this non-recursive mutex.
        removed = std::move(it->second);
        registry.windows.erase(it);
    }
    // `removed` (and whatever it attaches) is released outside the registry lock.
}

}  // namespace messages
