// Program starts: the device's browser mapped to the desktop's opener, through a test hook or
// a process started from an argument vector and watched for a moment.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include "core/NoDestructor.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

constexpr char16_t kBrowser[] = u"\\windows\\iexplore.exe";

struct HookSlot {
    std::mutex mutex;
    process::Hook hook;
};

HookSlot& TheHook() {
    static platform::NoDestructor<HookSlot> slot;
    return slot.get();
}

// The page named by the command line: quotes around it dropped, nothing else interpreted.
std::u16string PageOf(LPCWSTR commandLine) {
    std::u16string page = commandLine != nullptr ? std::u16string(commandLine) : std::u16string();
    if (page.size() >= 2 && page.front() == u'"' && page.back() == u'"')
        page = page.substr(1, page.size() - 2);
    return page;
}

// How long a started opener is watched: xdg-open that finds no browser ends with a failure
// within milliseconds, the only sign that the page was not shown.
constexpr int kWatchMilliseconds = 1000;

bool Start(const process::Launch& launch) {
    std::vector<std::string> words{launch.program};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, launch.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    for (int waited = 0; waited < kWatchMilliseconds; waited += 10) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (ended < 0) {
            return true;  // collected elsewhere: nothing more to learn
        }
        usleep(10 * 1000);
    }
    // Still running (it runs the browser itself): left to run, its end collected apart.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void*, void*, BOOL, DWORD, void*, LPCWSTR, void*,
                    PROCESS_INFORMATION* information) {
    if (information != nullptr) *information = PROCESS_INFORMATION{};
    if (application == nullptr || text::CompareNoCase(application, kBrowser) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The host path is absolute (the device root's), so it can never read as an option.
    const std::string page = files::ToHostPath(PageOf(commandLine)).string();
    const process::Launch launch{process::kBrowserOpener, {page}};
    process::Hook hook;
    {
        std::lock_guard<std::mutex> lock(TheHook().mutex);
        hook = TheHook().hook;
    }
    const bool started = hook ? hook(launch) : Start(launch);
    if (!started) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

namespace process {

Hook SetHook(Hook hook) {
    std::lock_guard<std::mutex> lock(TheHook().mutex);
    Hook previous = std::move(TheHook().hook);
    TheHook().hook = std::move(hook);
    return previous;
}

}  // namespace process
