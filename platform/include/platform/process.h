// Starting programs. The one program the player starts is the device's web browser,
// "\windows\iexplore.exe", with a page as its command line; here it is the desktop's browser
// opener (xdg-open), started with an argument vector: the page's host path is one argument and
// no shell ever sees it. Other programs are not known on this platform and are refused.
//
// A test installs a hook that sees each start instead (program and arguments) and answers
// whether it succeeded; nothing is started then. Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

// hProcess and hThread stay null: the desktop program is not a process of the device.
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// Starts application (a device path) with commandLine. For the browser, the command line is a
// device path (surrounding quotes are dropped) turned into its host path. The other arguments
// are accepted and ignored. FALSE with ERROR_FILE_NOT_FOUND for an unknown program, when the
// opener cannot be started, or when it ends with a failure within a second (xdg-open that
// finds no browser); the call may wait that second.
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCWSTR currentDirectory,
                    void* startupInfo, PROCESS_INFORMATION* information);

namespace process {

// The host program and its arguments (without the program itself), as they would be started.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
};

// Answers whether the start succeeded.
using Hook = std::function<bool(const Launch&)>;
// Installs the hook (null: start for real); returns the previous one.
Hook SetHook(Hook hook);

// The desktop program that opens pages ("xdg-open").
inline constexpr const char* kBrowserOpener = "xdg-open";

}  // namespace process
