/*
 * Win32 events built on the shared waitable machinery: EventState holds the signalled flag under
 * WaitHub's mutex, and EventObject wraps it in a registered handle. Named events share one state
 * through a process-wide map of weak references, so a name lives only as long as some handle to
 * it. CreateEventW makes a fresh state or opens a live named one; OpenEventW only finds live
 * names. Setting and clearing change the flag under the hub mutex, and only setting wakes waiters.
 */
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "core/NoDestructor.h"
#include "core/Waitable.h"
#include "platform/sync.h"

namespace {

class EventState : public platform::Waitable {
public:
    EventState(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    bool IsSignalledLocked() const override { return signalled_; }
    // Auto-reset: the wait that is satisfied consumes the signal, so one waiter gets it; a
    // manual-reset event stays signalled until ResetEvent.
    void SatisfiedLocked() override {
        if (!manualReset_) {
            signalled_ = false;
        }
    }
    void SetLocked(bool signalled) { signalled_ = signalled; }

private:
    const bool manualReset_;
    bool signalled_;  // guarded by WaitHub::Mutex()
};

class EventObject : public platform::WaitableObject {
public:
    explicit EventObject(std::shared_ptr<EventState> state)
        : WaitableObject(state), event_(std::move(state)) {}
    EventState& Event() const { return *event_; }

private:
    std::shared_ptr<EventState> event_;
};

// Named events of the process. Entries expire with their last handle and are swept lazily.
struct EventNames {
    std::mutex mutex;
    // Weak references: the map keeps no event alive; when the last handle goes, the entry is left
    // expired until a later named creation sweeps it.
    std::map<std::u16string, std::weak_ptr<EventState>> states;
};

EventNames& Names() {
    static platform::NoDestructor<EventNames> names;
    return names.get();
}

HANDLE MakeHandle(std::shared_ptr<EventState> state) {
    return platform::RegisterHandle(std::make_shared<EventObject>(std::move(state)));
}

}  // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    try {
        // Unnamed events are never registered; each call makes an independent event.
        if (name == nullptr || *name == 0) {
            SetLastError(ERROR_SUCCESS);
            return MakeHandle(std::make_shared<EventState>(manualReset != FALSE, initialState != FALSE));
        }
        auto& names = Names();
        std::lock_guard hold(names.mutex);
        std::u16string key(name);
        // For a new name, operator[] inserts an empty weak_ptr, which lock() below treats as
        // absent.
        auto& slot = names.states[key];
        if (auto existing = slot.lock()) {
            // The device opens the existing event and leaves its state alone.
            HANDLE handle = MakeHandle(std::move(existing));
            if (handle) {
                SetLastError(ERROR_ALREADY_EXISTS);
            }
            return handle;
        }
        auto state = std::make_shared<EventState>(manualReset != FALSE, initialState != FALSE);
        slot = state;
        // The sweep erases every expired entry; the slot just filled survives because `state`
        // still holds it.
        for (auto it = names.states.begin(); it != names.states.end();) {
            it = it->second.expired() ? names.states.erase(it) : std::next(it);
        }
        HANDLE handle = MakeHandle(std::move(state));
        if (handle) {
            SetLastError(ERROR_SUCCESS);
        }
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<EventState> state;
    {
        auto& names = Names();
        std::lock_guard hold(names.mutex);
        auto found = names.states.find(std::u16string(name));
        if (found != names.states.end()) {
            // The entry may be present but expired; lock() then yields null and the name is
            // reported not found.
            state = found->second.lock();
        }
    }
    if (!state) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return MakeHandle(std::move(state));
}

static BOOL ChangeEvent(HANDLE handle, bool signalled) {
    auto event = platform::LookupHandle<EventObject>(handle);
    if (!event) {
        return FALSE;
    }
    {
        std::lock_guard hold(platform::WaitHub::Mutex());
        event->Event().SetLocked(signalled);
    }
    if (signalled) {
        // Only setting notifies, since clearing a flag cannot satisfy any wait.
        platform::WaitHub::NotifyAll();
    }
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, true); }

BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, false); }
