/*
 * Holds the host folder that device paths are rooted at. SetDeviceRoot sets it explicitly;
 * otherwise the first DeviceRoot call falls back to the home folder. Both paths go through Tidy,
 * so the stored root is absolute, normalised and has no trailing slash, and both take the state's
 * mutex.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "core/NoDestructor.h"
#include "platform/files.h"

namespace {

// Falls back step by step: if absolute fails the given path is kept, and if weakly_canonical fails
// the absolute one is used.
std::filesystem::path Tidy(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) {
        absolute = folder;
    }
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    std::filesystem::path tidy = (error ? absolute : canonical).lexically_normal();
    // "/a/b/" -> "/a/b", so that paths joined to it and compared with it line up.
    if (!tidy.has_filename() && tidy != tidy.root_path()) {
        tidy = tidy.parent_path();
    }
    return tidy;
}

// HOME when it is set and non-empty, else the password entry's home folder, else the filesystem
// root.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

struct RootState {
    std::mutex mutex;
    std::filesystem::path root;
    bool set = false;
};

RootState& State() {
    static platform::NoDestructor<RootState> state;
    return state.get();
}

}  // namespace

namespace files {

void SetDeviceRoot(const std::filesystem::path& hostFolder) {
    auto tidy = Tidy(hostFolder);
    auto& state = State();
    std::lock_guard hold(state.mutex);
    state.root = std::move(tidy);
    state.set = true;
}

std::filesystem::path DeviceRoot() {
    auto& state = State();
    std::lock_guard hold(state.mutex);
    if (!state.set) {
        state.root = Tidy(HomeFolder());
        state.set = true;
    }
    // Returned by value, so a later SetDeviceRoot cannot change a path the caller already holds.
    return state.root;
}

}  // namespace files
