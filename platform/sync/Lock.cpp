#include "platform/sync.h"

Lock::Lock() { InitializeCriticalSection(&section_); }

Lock::~Lock() { DeleteCriticalSection(&section_); }

void Lock::Acquire() {
    EnterCriticalSection(&section_);
    holdCount_.fetch_add(1, std::memory_order_relaxed);
}

void Lock::Release() {
    // A stray Release must neither unlock a section held by another thread nor one nobody
    // holds. try_lock on the recursive mutex succeeds only when it is free or ours; when it is
    // ours the count is ours to read.
    if (!section_.mutex.try_lock()) {
        return;
    }
    if (holdCount_.load(std::memory_order_relaxed) > 0) {
        holdCount_.fetch_sub(1, std::memory_order_relaxed);
        section_.mutex.unlock();
    }
    section_.mutex.unlock();
}

int Lock::HoldCount() const { return holdCount_.load(std::memory_order_relaxed); }
