// Threads and synchronisation: critical sections, the Lock with its hold count, events
// (manual or automatic reset, optionally named), threads, waits on one or several objects,
// sleep and the tick count. Every call may be made from any thread. Waits, SetEvent, ResetEvent
// and the Lock never allocate, so the playback and sound threads may use them freely.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/types.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

// A recursive critical section.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// A critical section paired with a hold count: Acquire enters and counts up; Release counts
// down and leaves only when the count was above 0, so a stray Release never unbalances the
// section. The count is guarded by the section itself.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Acquire();
    void Release();
    int HoldCount() const;

private:
    CRITICAL_SECTION section_;
    // Written only by the holder; atomic so HoldCount() may be read from any thread.
    std::atomic<int> holdCount_{0};
};

// Holds a Lock for a scope.
class LockHold {
public:
    explicit LockHold(Lock& lock) : lock_(lock) { lock_.Acquire(); }
    ~LockHold() { lock_.Release(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    Lock& lock_;
};

// Events. A named event is shared by every opener in the process; OpenEventW finds it.
// CreateEventW of a name that exists opens it (its reset mode and state unchanged) and sets
// ERROR_ALREADY_EXISTS. Failures return null (not INVALID_HANDLE_VALUE).
HANDLE CreateEventW(void* securityAttributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Threads. The thread's handle becomes signalled when the function returns; it stays valid
// (and keeps the exit code) until closed, whether the thread has ended or not. The stack size
// and creation flags are ignored. Thread ids are never reused within the process.
using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);
HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD creationFlags, DWORD* threadId);
// Above-normal priorities are applied where the system allows it, and otherwise ignored.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// Waits on events and threads. An automatic-reset event that satisfies a wait is reset; a wait
// on several objects resets only the one it returns (any) or, atomically, all of them (all).
// WAIT_FAILED with ERROR_INVALID_HANDLE for a closed or non-waitable handle.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, from a monotonic clock; wraps after ~49 days.
DWORD GetTickCount();
