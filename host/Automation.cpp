/*
 * Looks up an item library's automation functions by name with dlsym, checking the version
 * function first against kTodayAutomationVersion, then the five required functions, then the
 * optional open one. A refused library yields an empty Automation, whose Available() is false,
 * with `problem` set. A library with neither version nor press is simply not automated and leaves
 * `problem` empty.
 */
#include "Automation.h"

#include <dlfcn.h>

namespace host {
namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    // The function pointer type is deduced from the field passed in, so each symbol is cast to
    // that field's own signature.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

Automation FindAutomation(void* library, std::string& problem) {
    problem.clear();
    TodayItemAutomationVersionFunction version = nullptr;
    if (library == nullptr || !Find(library, kTodayItemAutomationVersionName, version)) {
        // An item of the first interface had the press without a version: say why it is left alone.
        void* press = library != nullptr ? dlsym(library, kTodayItemPressName) : nullptr;
        if (press != nullptr) {
            problem = "its automation has no version (an older interface); it is not automated";
        }
        return {};
    }
    // The version function is called only after it was found, so a library from another interface
    // version is not touched further.
    const int offered = version();
    if (offered != kTodayAutomationVersion) {
        problem = "its automation is version " + std::to_string(offered) + ", this host needs version " +
                  std::to_string(kTodayAutomationVersion) + "; it is not automated";
        return {};
    }
    Automation found;
    // The chain stops at the first missing symbol, and the partly filled `found` is dropped, so no
    // half-found set is returned.
    if (!Find(library, kTodayItemPressName, found.press) ||
        !Find(library, kTodayItemGetStatusName, found.status) ||
        !Find(library, kTodayItemSetListenerName, found.setListener) ||
        !Find(library, kTodayItemSeekName, found.seek) ||
        !Find(library, kTodayItemSetVolumeName, found.setVolume)) {
        problem = "its automation lacks a function of version " + std::to_string(kTodayAutomationVersion) +
                  "; it is not automated";
        return {};
    }
    // The result is ignored: when the symbol is absent, `open` stays null and the item simply
    // takes no songs.
    Find(library, kTodayItemOpenName, found.open);
    return found;
}

}  // namespace host
