#include "core/Waitable.h"

namespace platform {
namespace {

struct Hub {
    std::mutex mutex;
    std::condition_variable condition;
};

Hub& TheHub()
{
    // Never destroyed: detached threads may signal while the process exits.
    static auto* hub = new Hub;
    return *hub;
}

}  // namespace

std::mutex& WaitHub::Mutex()
{
    return TheHub().mutex;
}

std::condition_variable& WaitHub::Condition()
{
    return TheHub().condition;
}

void WaitHub::NotifyAll()
{
    TheHub().condition.notify_all();
}

}  // namespace platform
