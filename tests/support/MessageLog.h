// Records, in order, the messages dispatched to message windows of its own, so a test can compare
// the sequence once. Lives on one thread: its windows belong to the thread that made them, and
// other threads only post to them.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/messages.h"

namespace testsupport {

class MessageLog {
public:
    using Entry = MSG;
    // Records the messages `keep` accepts; every message when it is empty.
    explicit MessageLog(std::function<bool(UINT message)> keep = {});
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // The log's first window, made with the log.
    HWND Window() const { return windows_.front(); }
    // Another window recording into this log; the log destroys it unless the test did.
    HWND NewWindow();
    // Dispatches what is queued for this thread. Kept messages posted to no window are counted as
    // strays instead.
    void Pump();
    // Pumps until pred holds or timeoutMs passes; returns pred's last answer.
    bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 30000);

    std::vector<Entry> entries;
    int strays = 0;

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Keeps(UINT message) const { return !keep_ || keep_(message); }

    std::function<bool(UINT)> keep_;
    std::vector<HWND> windows_;
};

}  // namespace testsupport
