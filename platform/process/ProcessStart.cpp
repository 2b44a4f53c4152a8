// Program starts: the device's browser mapped to the desktop's opener, through a test hook or
// a detached process started from an argument vector.
#include <QProcess>
#include <QStringList>
#include <mutex>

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

bool Start(const process::Launch& launch) {
    QStringList arguments;
    for (const std::string& argument : launch.arguments) arguments << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(launch.program), arguments);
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
