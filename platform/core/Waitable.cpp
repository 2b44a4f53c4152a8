/*
 * Keeps the single mutex and condition variable behind WaitHub in storage that is built on first
 * use and never destroyed, so every waitable state shares them.
 */
#include "core/Waitable.h"
#include "core/NoDestructor.h"

namespace platform {
namespace {

struct Hub {
    std::mutex mutex;
    std::condition_variable condition;
};

Hub& TheHub() {
    static platform::NoDestructor<Hub> hub;
    return hub.get();
}

}  // namespace

std::mutex& WaitHub::Mutex() { return TheHub().mutex; }

std::condition_variable& WaitHub::Condition() { return TheHub().condition; }

void WaitHub::NotifyAll() { TheHub().condition.notify_all(); }

}  // namespace platform
