/*
 * Waits on any handle whose object is waitable, using the one mutex and condition variable of
 * WaitHub. Signallers change state under that mutex and notify everyone, and each waiter rechecks
 * its own objects after every wake. A successful wait consumes the signal through SatisfiedLocked.
 * Sleep and GetTickCount are thin wrappers over the standard thread and steady-clock facilities.
 */
#include <array>
#include <chrono>
#include <thread>

#include "core/Waitable.h"
#include "platform/sync.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
    // The upper bound also keeps count within the fixed-size array below.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || objects == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // On the stack: the playback and sound threads wait without allocating.
    std::array<std::shared_ptr<platform::Waitable>, MAXIMUM_WAIT_OBJECTS> states;
    for (DWORD i = 0; i < count; ++i) {
        // One bad handle fails the whole wait; the states are held by shared_ptr, so closing a
        // handle during the wait does not free them.
        auto object = platform::LookupHandle<platform::WaitableObject>(objects[i]);
        if (!object) {
            return WAIT_FAILED;
        }
        states[i] = object->State();
    }
    if (waitAll) {
        // One state twice would be consumed twice by one wait; the device refuses that too.
        for (DWORD i = 0; i < count; ++i) {
            for (DWORD j = i + 1; j < count; ++j) {
                if (states[i] == states[j]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock hold(platform::WaitHub::Mutex());
    for (;;) {
        // Checked before every sleep and once more after the deadline, so a signal that
        // arrives with the timeout still wins.
        if (waitAll) {
            bool all = true;
            for (DWORD i = 0; i < count; ++i) {
                // Nothing is consumed unless all are signalled, and then all are consumed under
                // the same lock, so no other waiter can take one in between.
                all = all && states[i]->IsSignalledLocked();
            }
            if (all) {
                for (DWORD i = 0; i < count; ++i) {
                    states[i]->SatisfiedLocked();
                }
                return WAIT_OBJECT_0;
            }
        } else {
            // The first signalled object in array order wins: the second one gives WAIT_OBJECT_0 +
            // 1.
            for (DWORD i = 0; i < count; ++i) {
                if (states[i]->IsSignalledLocked()) {
                    states[i]->SatisfiedLocked();
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (milliseconds == INFINITE) {
            // Spurious wake-ups and notifications meant for other objects simply loop back to the
            // check.
            platform::WaitHub::Condition().wait(hold);
        } else if (Clock::now() >= deadline) {
            // Reached only after one check, so a timeout of 0 polls each object once.
            return WAIT_TIMEOUT;
        } else {
            platform::WaitHub::Condition().wait_until(hold, deadline);
        }
    }
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        // Sleep(0) only yields the processor.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    // Cut to 32 bits, so the count wraps about every 49.7 days.
    return static_cast<DWORD>(static_cast<std::uint64_t>(since.count()));
}
