// The refresh protocol with the home screen, which also drives the item through its start:
// the first query makes the item 20 pixels high ("Initializing ..."), the second marks it as
// started, the third runs the start-up sequence and gives the item the skin's height.
#include "platform/sync.h"
#include "shell/AppState.h"
#include "shell/ItemWindow.h"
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
        appState.itemStarted = false;
        appState.refreshCount = 0;
        answer = true;
    }
    if (appState.backgroundPending) {
        answer = true;
    }
    if ((appState.itemStarted && item->grflags == kStartUpDue) || appState.restartRequested) {
        // Cleared first: a message box of the start-up sequence runs a loop in which further
        // queries arrive, and they must not start it again.
        item->grflags = 0;
        appState.restartRequested = false;
        RunStartUp();
        // Without a usable skin the item keeps its first height: a height of 0 would read as
        // the host's reset and run the start-up (and its error messages) again and again.
        item->cyp = skinLayout.Height() > 0 ? DWORD(skinLayout.Height()) : kInitialItemHeight;
        answer = true;
    } else {
        if (!appState.itemStarted) {
            item->grflags = kStartUpDue;
        }
        ++appState.refreshCount;
    }
    if (appState.refreshCount >= 2) {
        appState.itemStarted = true;
    }
    return answer;
}
