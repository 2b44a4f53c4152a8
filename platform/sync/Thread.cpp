/*
 * Win32 threads as detached std::threads, each tracked by a waitable ThreadState that becomes
 * signalled once its start routine returns and that holds its exit code and priority. Ids come
 * from one process-wide counter: a created thread adopts its id before its routine runs, and any
 * other thread gets one on its first GetCurrentThreadId. Priority is kept under WaitHub's mutex
 * and applied as a nice value to the host thread id. A priority set before the thread has recorded
 * its id is applied by the thread itself when it starts.
 */
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

#include "core/Waitable.h"
#include "platform/sync.h"
#include "sync/ThreadIds.h"

namespace {

// Starts at 1, so a currentId of 0 means no id has been assigned yet.
std::atomic<DWORD> nextId{1};
thread_local DWORD currentId = 0;

// Nice offsets for the device's priority levels. Linux lets an unprivileged thread lower its
// own priority but not raise it; a refused raise is skipped, as the interface promises.
int NiceOffset(int priority) { return -priority * 5; }

class ThreadState : public platform::Waitable {
public:
    bool IsSignalledLocked() const override { return finished_; }

    // All fields below are guarded by WaitHub::Mutex().
    bool finished_ = false;
    // Stays STILL_ACTIVE until the routine returns, so GetExitCodeThread reports that meanwhile.
    DWORD exitCode_ = STILL_ACTIVE;
    pid_t hostTid_ = 0;  // 0 until the thread runs
    int priority_ = THREAD_PRIORITY_NORMAL;
};

class ThreadObject : public platform::WaitableObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state)
        : WaitableObject(state), thread_(std::move(state)) {}
    ThreadState& Thread() const { return *thread_; }

private:
    std::shared_ptr<ThreadState> thread_;
};

void ApplyPriorityLocked(const ThreadState& state) {
    // Without a host id the thread applies the priority itself when it starts; a finished thread
    // is skipped.
    if (state.hostTid_ == 0 || state.finished_) {
        return;
    }
    // The base is read once, on first use; with base 0, priority 2 asks for nice -10 (a raise,
    // which may be refused) and -2 for nice 10.
    static const int baseNice = getpriority(PRIO_PROCESS, 0);
    int wanted = baseNice + NiceOffset(state.priority_);
    // Best effort: EACCES/EPERM when raising is not permitted.
    int saved = errno;
    setpriority(PRIO_PROCESS, static_cast<id_t>(state.hostTid_), wanted);
    errno = saved;
}

bool IsKnownPriority(int priority) {
    // Only LOWEST through HIGHEST are accepted; values such as THREAD_PRIORITY_TIME_CRITICAL fail
    // with ERROR_INVALID_PARAMETER.
    return priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST;
}

}  // namespace

namespace platform {

DWORD NextThreadId() { return nextId.fetch_add(1, std::memory_order_relaxed); }

void AdoptThreadId(DWORD id) { currentId = id; }

}  // namespace platform

DWORD GetCurrentThreadId() {
    // Threads not made by CreateThread get their id lazily here.
    if (currentId == 0) {
        currentId = platform::NextThreadId();
    }
    return currentId;
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* threadId) {
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto state = std::make_shared<ThreadState>();
        // Registered before the thread starts, so a failed start can close the handle again.
        HANDLE handle = platform::RegisterHandle(std::make_shared<ThreadObject>(state));
        if (handle == nullptr) {
            return nullptr;
        }
        DWORD id = platform::NextThreadId();
        try {
            // The lambda holds its own reference to the state, so the state lives as long as the
            // thread even if every handle is closed; nobody joins it, and completion is seen only
            // through the handle.
            std::thread([state, start, parameter, id] {
                // Adopted first, so GetCurrentThreadId inside the routine returns the same id
                // given back in *threadId.
                platform::AdoptThreadId(id);
                {
                    std::lock_guard hold(platform::WaitHub::Mutex());
                    state->hostTid_ = static_cast<pid_t>(syscall(SYS_gettid));
                    // A priority set before this point was only recorded; it is applied here.
                    // Normal priority needs no call.
                    if (state->priority_ != THREAD_PRIORITY_NORMAL) {
                        ApplyPriorityLocked(*state);
                    }
                }
                DWORD code = start(parameter);
                {
                    std::lock_guard hold(platform::WaitHub::Mutex());
                    state->exitCode_ = code;
                    // Exit code and finished flag change together under the hub mutex; waiters are
                    // woken after it is released.
                    state->finished_ = true;
                }
                platform::WaitHub::NotifyAll();
            }).detach();
        } catch (const std::system_error&) {
            CloseHandle(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (threadId != nullptr) {
            *threadId = id;
        }
        SetLastError(ERROR_SUCCESS);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto object = platform::LookupHandle<ThreadObject>(thread);
    if (!object) {
        return FALSE;
    }
    if (!IsKnownPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard hold(platform::WaitHub::Mutex());
    object->Thread().priority_ = priority;
    // Applied at once if the thread is running, otherwise recorded for its start.
    ApplyPriorityLocked(object->Thread());
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    // Returned when the handle is not a thread.
    constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
    auto object = platform::LookupHandle<ThreadObject>(thread);
    if (!object) {
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard hold(platform::WaitHub::Mutex());
    return object->Thread().priority_;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto object = platform::LookupHandle<ThreadObject>(thread);
    if (!object) {
        return FALSE;
    }
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard hold(platform::WaitHub::Mutex());
    *exitCode = object->Thread().exitCode_;
    return TRUE;
}
