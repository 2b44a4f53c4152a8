// The refresh protocol with the home screen, which also drives the item through its start:
// the first query makes the item 20 pixels high ("Initializing ..."), the second marks it as
// started, the third runs the start-up sequence and gives the item the skin's height. After a
// skin change the next query gives the item the new skin's height.
#include "platform/sync.h"
#include "shell/ItemWindow.h"
#include "shell/PlayerShell.h"
#include "shell/StartUp.h"

namespace {

constexpr DWORD kInitialItemHeight = 20;

bool ShellReady() {
    HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kShellReadyEventName);
    if (ready == nullptr) {
        return false;
    }
    const bool signalled = WaitForSingleObject(ready, 0) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return signalled;
}

}  // namespace

bool OnQueryRefreshCache(TODAYLISTITEM* item) {
    if (item == nullptr || !ShellReady()) {
        return false;
    }
    bool answer = false;
    if (item->cyp == 0) {
        item->cyp = kInitialItemHeight;
        Shell().State().itemStarted = false;
        Shell().State().refreshCount = 0;
        answer = true;
    }
    if (Shell().State().backgroundPending) {
        answer = true;
    }
    const bool startUpDue = Shell().State().itemStarted && item->grflags == kStartUpDue;
    if (startUpDue || Shell().State().restartRequested) {
        // Cleared first: a message box of the start-up sequence runs a loop in which further
        // queries arrive, and they must not start it again.
        item->grflags = 0;
        Shell().State().restartRequested = false;
        // A skin change (the skin chooser's OK) has already put the new skin in use: only the
        // height follows. Settings, playlist and playback stay as they are.
        if (startUpDue) {
            RunStartUp();
        }
        // Without a usable skin the item keeps its first height: a height of 0 would read as
        // the host's reset and run the start-up (and its error messages) again and again.
        item->cyp = Shell().Layout().Height() > 0 ? DWORD(Shell().Layout().Height()) : kInitialItemHeight;
        answer = true;
    } else {
        if (!Shell().State().itemStarted) {
            item->grflags = kStartUpDue;
        }
        ++Shell().State().refreshCount;
    }
    if (Shell().State().refreshCount >= 2) {
        Shell().State().itemStarted = true;
    }
    return answer;
}
