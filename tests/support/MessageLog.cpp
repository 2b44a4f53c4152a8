/*
 * Each window the log makes carries the log as its data, so the shared static Procedure can append
 * every kept message to that log's entries. Pump drains this thread's queue so those dispatches
 * happen, and WaitFor repeats Pump until a condition holds.
 */
#include "MessageLog.h"

#include <utility>

#include "platform/sync.h"

namespace testsupport {

MessageLog::MessageLog(std::function<bool(UINT message)> keep) : keep_(std::move(keep)) { NewWindow(); }

MessageLog::~MessageLog() {
    // Drains the queue while the windows still exist, so messages already posted to them reach
    // Procedure before the windows are destroyed.
    Pump();
    for (HWND window : windows_) {
        if (IsWindow(window)) DestroyWindow(window);
    }
}

HWND MessageLog::NewWindow() {
    windows_.push_back(CreateMessageWindow(&MessageLog::Procedure, this));
    return windows_.back();
}

LRESULT MessageLog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = static_cast<MessageLog*>(GetMessageWindowData(window));
    if (log != nullptr && log->Keeps(message)) {
        log->entries.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    }
    return 0;
}

void MessageLog::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == nullptr && Keeps(msg.message)) {
            ++strays;
            continue;
        }
        DispatchMessageW(&msg);
    }
}

bool MessageLog::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (pred()) return true;
        // The unsigned subtraction keeps the elapsed time right even when GetTickCount wraps
        // around.
        if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
        Sleep(1);
    }
}

}  // namespace testsupport
