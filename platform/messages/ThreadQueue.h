// One message queue per thread: posted messages in arrival order, messages sent from other
// threads waiting for this thread to run them, the quit request and the thread's timers.
//
// Threads: Post, PostThread and the send side of SendAndWait are called from any thread. Every
// other member is called on the owner thread only. One mutex guards the whole queue; window
// procedures are never called with it held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/messages.h"

namespace messages {

using Clock = std::chrono::steady_clock;

class ThreadQueue;

// A message sent across threads: the sender blocks until `done` (guarded by the sender
// queue's mutex) is set by the owner of the target queue.
struct SentMessage {
    MSG msg{};
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    std::chrono::milliseconds period;
    Clock::time_point due;
    TIMERPROC procedure;
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
public:
    explicit ThreadQueue(DWORD threadId);
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD ThreadId() const { return threadId_; }

    // Any thread. Appends the message; false once the owner thread has ended.
    bool Post(const MSG& msg);
    // Any thread. Post, unless the newest queued message for msg.hwnd is the same message:
    // that one then takes msg's parameters (see PostLatestMessage).
    bool PostOrUpdate(const MSG& msg);
    // Any thread but the owner. Queues the message for the owner and waits, running messages
    // sent to the calling thread meanwhile (so two threads sending to each other cannot
    // deadlock). Returns 0 when the owner thread ends before answering.
    LRESULT SendAndWait(const MSG& msg, ThreadQueue& callerQueue);

    // Owner thread: runs every message other threads have sent to this one; true if any ran.
    bool RunSentMessages();
    // Owner thread: the next message that passes the filter (window: null takes any window's
    // and thread messages; min/max both 0 take every message). Sent messages run first. Posted
    // messages come before WM_QUIT, which comes before WM_TIMER of a due timer.
    bool Peek(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove);
    // Owner thread: blocks until a posted or sent message arrives, a timer falls due or quit
    // is requested. Messages sent meanwhile are run.
    void Wait();
    void PostQuit(int exitCode);

    // Owner thread. A zero id from SetTimer on a null window picks a fresh id.
    UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
    bool KillTimer(HWND window, UINT_PTR id);
    void KillTimersOf(HWND window);
    // Owner thread: the earliest due time of the timers, if any.
    std::optional<Clock::time_point> NextTimerDue() const;
    // Owner thread: whether a WM_TIMER message names a live timer (DispatchMessageW calls
    // only procedures of real timers, never a pointer taken from a forged message).
    bool HasTimer(HWND window, UINT_PTR id, TIMERPROC procedure) const;

    // Drops the queued messages of a destroyed window.
    void DiscardMessagesFor(HWND window);

    // Joining another event loop (the UI layer's): `wake` is called from the posting thread
    // when a posted or sent message arrives and no wake is pending since the last
    // AcknowledgeWake; `timersChanged` is called on the owner thread whenever the earliest
    // timer due time may have changed. Set both on the owner thread, before posting starts.
    void SetEventLoopHooks(std::function<void()> wake, std::function<void()> timersChanged);
    // Owner thread, before draining: the next arrival calls `wake` again.
    void AcknowledgeWake();
    // Any thread: whether posted or sent messages or a quit request are waiting.
    bool HasWork() const;

    // The owner thread ended: pending senders are answered with 0 and later posts fail.
    void Close();
    bool IsClosed() const;

private:
    bool MatchesLocked(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) const;
    void WakeLocked(std::unique_lock<std::mutex>& lock);
    bool TakeDueTimer(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove);

    const DWORD threadId_;

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    bool closed_ = false;
    bool wakePending_ = false;
    std::function<void()> wake_;

    // Owner thread only.
    std::vector<Timer> timers_;
    UINT_PTR nextThreadTimerId_ = 1;
    std::function<void()> timersChanged_;
};

// The calling thread's queue, created on first use and closed when the thread ends.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a thread that has used messages, or null.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);
DWORD MessageTime();

}  // namespace messages
