#include <string>

#include "dialogs/Dialogs.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "shell/PlayerShell.h"

void OpenHelpPage(HWND owner) {
    std::u16string commandLine(Shell().State().helpFolder);
    commandLine += u"TovrelPlayer.htm";
    PROCESS_INFORMATION started{};
    // The device's browser; the page is not checked first.
    if (CreateProcessW(u"\\windows\\iexplore.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, nullptr, &started)) {
        return;
    }
    // Without a browser the user can still open the page, given where it is.
    const std::u16string message =
        u"The help page could not be opened: no web browser could be started.\n\n"
        u"The page is the file " +
        files::ToHostPath(commandLine).u16string();
    MessageBoxW(owner, message.c_str(), u"Tovrel Player", MB_OK);
}
