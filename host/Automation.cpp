#include "Automation.h"

#include <dlfcn.h>

namespace host {
namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

Automation FindAutomation(void* library, std::string& problem) {
    problem.clear();
    TodayItemAutomationVersionFunction version = nullptr;
    if (library == nullptr || !Find(library, TodayItemAutomationVersionName, version)) {
        // An item of the first interface had the press without a version: say why it is left alone.
        void* press = library != nullptr ? dlsym(library, TodayItemPressName) : nullptr;
        if (press != nullptr) {
            problem = "its automation has no version (an older interface); it is not automated";
        }
        return {};
    }
    const int offered = version();
    if (offered != TodayAutomationVersion) {
        problem = "its automation is version " + std::to_string(offered) + ", this host needs version " +
                  std::to_string(TodayAutomationVersion) + "; it is not automated";
        return {};
    }
    Automation found;
    if (!Find(library, TodayItemPressName, found.press) ||
        !Find(library, TodayItemGetStatusName, found.status) ||
        !Find(library, TodayItemSetListenerName, found.setListener) ||
        !Find(library, TodayItemSeekName, found.seek) ||
        !Find(library, TodayItemSetVolumeName, found.setVolume)) {
        problem = "its automation lacks a function of version " + std::to_string(TodayAutomationVersion) +
                  "; it is not automated";
        return {};
    }
    return found;
}

}  // namespace host
