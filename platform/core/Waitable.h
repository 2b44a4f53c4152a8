// State that WaitForSingleObject/WaitForMultipleObjects can wait on. Internal to the platform.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/KernelObject.h"

namespace platform {

// The one lock and condition shared by every waitable state. Holding Mutex() while checking and
// consuming several states is what makes wait-all atomic.
class WaitHub {
public:
    static std::mutex& Mutex();
    static std::condition_variable& Condition();
    // Call after any change that may satisfy a wait (with or without Mutex() held).
    static void NotifyAll();
};

// Signal state of an event, a thread, or anything else another platform area makes waitable.
// Both members are called with WaitHub::Mutex() held and must not block.
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool IsSignalledLocked() const = 0;
    // The state satisfied a wait: automatic-reset objects reset here.
    virtual void SatisfiedLocked() {}
};

// A handle whose object can be waited on. Several handles may share one state (named events).
class WaitableObject : public PlatformObject {
public:
    explicit WaitableObject(std::shared_ptr<Waitable> state) : state_(std::move(state)) {}
    const std::shared_ptr<Waitable>& State() const { return state_; }

private:
    std::shared_ptr<Waitable> state_;
};

}  // namespace platform
