#include <string>

#include "dialogs/Dialogs.h"
#include "platform/process.h"
#include "shell/AppState.h"

void OpenHelpPage() {
    std::u16string commandLine(appState.helpFolder);
    commandLine += u"TovrelPlayer.htm";
    PROCESS_INFORMATION started{};
    // The device's browser; the page is not checked first, and a failed start is not reported.
    CreateProcessW(u"\\windows\\iexplore.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                   nullptr, nullptr, &started);
}
