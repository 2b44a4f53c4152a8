/*
 * A per-thread message queue with a process-wide directory. CurrentQueue creates a thread's queue
 * on first use and registers it by thread id for FindQueue; when the thread ends, a thread-local
 * holder closes the queue, drops its windows and removes the entry. Other threads append posted
 * and sent messages under the queue's mutex, notify its condition variable and call the optional
 * wake hook. The owner drains the queue through Peek and Wait, always running sent messages first.
 * A sent message completes when its done flag is set under the sender queue's mutex and the
 * sender's condition variable is notified, which is exactly what SendAndWait waits on. Timers are
 * touched by the owner thread only and are kept outside the mutex.
 */
#include "messages/ThreadQueue.h"

#include <algorithm>
#include <unordered_map>

#include "core/NoDestructor.h"
#include "messages/Window.h"
#include "platform/sync.h"

namespace messages {
namespace {

// The device never fires a timer faster than this.
constexpr std::chrono::milliseconds kMinimumTimerPeriod{10};

// Maps thread id to queue. The shared_ptr keeps a queue alive for senders still holding it after
// its thread ended.
struct QueueDirectory {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

QueueDirectory& Directory() {
    static platform::NoDestructor<QueueDirectory> directory;
    return directory.get();
}

// Lives in thread-local storage: when the thread ends, its queue is closed and the windows
// it still owns are dropped (their procedures are not called any more).
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;

    // Close comes first, so later posts fail and pending senders are answered with 0. The
    // directory entry is erased only if it still holds this queue, since a reused thread id may
    // already map to a newer thread's queue.
    ~QueueHolder() {
        if (!queue) {
            return;
        }
        queue->Close();
        for (const auto& window : WindowsOfThread(queue->ThreadId())) {
            UnregisterWindow(window->handle);
        }
        QueueDirectory& directory = Directory();
        std::lock_guard lock(directory.mutex);
        auto it = directory.queues.find(queue->ThreadId());
        if (it != directory.queues.end() && it->second == queue) {
            directory.queues.erase(it);
        }
    }
};

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    // Both bounds 0 means no filter. Otherwise the range is inclusive: 0x100..0x100 matches only
    // 0x100, and min greater than max matches nothing.
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message >= filterMin && message <= filterMax;
}

}  // namespace

ThreadQueue::ThreadQueue(DWORD threadId) : threadId_(threadId) {}

bool ThreadQueue::Post(const MSG& msg) {
    std::unique_lock lock(mutex_);
    if (closed_) {
        return false;
    }
    posted_.push_back(msg);
    WakeLocked(lock);
    lock.unlock();
    // Outside the lock: a waiting owner woken while it is held would at once block on it.
    arrived_.notify_all();
    return true;
}

bool ThreadQueue::PostOrUpdate(const MSG& msg) {
    std::unique_lock lock(mutex_);
    if (closed_) {
        return false;
    }
    // Scans from the newest message and stops at the first one for the same window. With [A:X(1),
    // A:Y], posting A:X(2) meets A:Y first and appends. With [A:X(1), B:Z], A:X(1) takes the new
    // parameters.
    for (auto it = posted_.rbegin(); it != posted_.rend(); ++it) {
        if (it->hwnd != msg.hwnd) {
            continue;
        }
        if (it->message != msg.message) {
            break;  // replacing an older one would move the new values ahead of this message
        }
        it->wParam = msg.wParam;
        it->lParam = msg.lParam;
        // No wake here: the updated message already woke the owner when it arrived.
        return true;
    }
    posted_.push_back(msg);
    WakeLocked(lock);
    lock.unlock();
    // Outside the lock: a waiting owner woken while it is held would at once block on it.
    arrived_.notify_all();
    return true;
}

void ThreadQueue::WakeLocked(std::unique_lock<std::mutex>& lock) {
    // wakePending_ collapses a burst of arrivals into one hook call until AcknowledgeWake. The
    // lock is released around the hook, so queue state may change across this call.
    if (!wake_ || wakePending_) {
        return;
    }
    wakePending_ = true;
    // The hook may take locks of its own (the event loop's); call it without ours.
    std::function<void()> wake = wake_;
    lock.unlock();
    wake();
    lock.lock();
}

LRESULT ThreadQueue::SendAndWait(const MSG& msg, ThreadQueue& callerQueue) {
    // The SentMessage is shared, so it outlives whichever of sender and owner finishes last.
    auto sent = std::make_shared<SentMessage>();
    sent->msg = msg;
    sent->sender = callerQueue.shared_from_this();
    {
        std::unique_lock lock(mutex_);
        if (closed_) {
            return 0;
        }
        sent_.push_back(sent);
        arrived_.notify_all();
        WakeLocked(lock);
    }
    for (;;) {
        {
            std::unique_lock lock(callerQueue.mutex_);
            // The caller waits on its own condition variable, which both its completion and
            // messages sent to the caller notify. Serving those outside the lock is what lets two
            // mutual senders both finish.
            callerQueue.arrived_.wait(lock, [&] { return sent->done || !callerQueue.sent_.empty(); });
            if (sent->done) {
                return sent->result;
            }
        }
        callerQueue.RunSentMessages();
    }
}

bool ThreadQueue::RunSentMessages() {
    bool ranAny = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(mutex_);
            if (sent_.empty()) {
                return ranAny;
            }
            // Messages are popped one at a time, and the procedure runs without the lock, so it
            // may post or send to this queue.
            sent = std::move(sent_.front());
            sent_.pop_front();
        }
        LRESULT result = 0;
        std::shared_ptr<Window> window = FindWindowObject(sent->msg.hwnd);
        // A window that has gone or belongs to another thread answers 0.
        if (window && window->threadId == threadId_) {
            result = CallProcedure(window, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
        }
        ThreadQueue& sender = *sent->sender;
        {
            // done is set under the sender's mutex, so the sender's predicate check cannot miss it
            // between test and wait.
            std::lock_guard lock(sender.mutex_);
            sent->result = result;
            sent->done = true;
        }
        sender.arrived_.notify_all();
        ranAny = true;
    }
}

bool ThreadQueue::MatchesLocked(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) const {
    if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    return InRange(msg.message, filterMin, filterMax);
}

// Order: sent messages, then the oldest matching posted message, then the quit request, then a due
// timer.
bool ThreadQueue::Peek(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    RunSentMessages();
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(posted_.begin(), posted_.end(), [&](const MSG& msg) {
            return MatchesLocked(msg, window, filterMin, filterMax);
        });
        if (it != posted_.end()) {
            *out = *it;
            if (remove) {
                posted_.erase(it);
            }
            return true;
        }
        // The quit request is a flag rather than a queued message. It is seen only without a
        // window filter and when WM_QUIT is in range.
        if (quitPending_ && window == nullptr && InRange(WM_QUIT, filterMin, filterMax)) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, MessageTime(), {0, 0}};
            if (remove) {
                quitPending_ = false;
            }
            return true;
        }
    }
    return TakeDueTimer(out, window, filterMin, filterMax, remove);
}

bool ThreadQueue::TakeDueTimer(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    if (timers_.empty() || !InRange(WM_TIMER, filterMin, filterMax)) {
        return false;
    }
    const auto now = Clock::now();
    // Takes the first due timer in vector order, not the earliest one. Without remove, the timer
    // stays due.
    for (Timer& timer : timers_) {
        if (timer.due > now || (window != nullptr && timer.window != window)) {
            continue;
        }
        *out = MSG{timer.window,  WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure),
                   MessageTime(), {0, 0}};
        if (remove) {
            // Missed periods are not made up: the next one counts from now.
            timer.due = now + timer.period;
            if (timersChanged_) {
                timersChanged_();
            }
        }
        return true;
    }
    return false;
}

void ThreadQueue::Wait() {
    for (;;) {
        RunSentMessages();
        std::unique_lock lock(mutex_);
        if (!posted_.empty() || !sent_.empty() || quitPending_) {
            return;
        }
        // Sleeps until the earliest timer falls due or a notification arrives. A timer already due
        // returns at once.
        std::optional<Clock::time_point> due = NextTimerDue();
        if (due) {
            if (*due <= Clock::now()) {
                return;
            }
            arrived_.wait_until(lock, *due);
        } else {
            arrived_.wait(lock);
        }
        // Sent messages that arrive while waiting are run by the next pass. Any other wake
        // returns, possibly with nothing to take.
        if (!sent_.empty()) {
            continue;
        }
        return;
    }
}

void ThreadQueue::PostQuit(int exitCode) {
    std::unique_lock lock(mutex_);
    // Repeated calls keep one pending quit with the last exit code.
    quitPending_ = true;
    quitCode_ = exitCode;
    arrived_.notify_all();
    WakeLocked(lock);
}

UINT_PTR ThreadQueue::SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    // A thread timer keeps its id only if that id names an existing thread timer. Otherwise,
    // including id 0, it gets the next counter value, so SetTimer(null, 7, ...) with no timer 7
    // returns a fresh id.
    if (window == nullptr) {
        // Thread timers get an id of their own; a known id replaces that timer.
        auto known = std::find_if(timers_.begin(), timers_.end(),
                                  [&](const Timer& t) { return t.window == nullptr && t.id == id; });
        if (id == 0 || known == timers_.end()) {
            id = nextThreadTimerId_++;
        }
    }
    // Periods below the minimum are raised: a request of 0 or 5 ms runs every 10 ms. The first
    // tick comes one period from now, and replacing a timer restarts its count.
    const auto period = std::max(kMinimumTimerPeriod, std::chrono::milliseconds(milliseconds));
    const Timer timer{window, id, period, Clock::now() + period, procedure};
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it != timers_.end()) {
        *it = timer;
    } else {
        timers_.push_back(timer);
    }
    if (timersChanged_) {
        timersChanged_();
    }
    // A timer on a window with id 0 still exists; report success with a nonzero value.
    return id != 0 ? id : 1;
}

bool ThreadQueue::KillTimer(HWND window, UINT_PTR id) {
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    if (timersChanged_) {
        timersChanged_();
    }
    return true;
}

void ThreadQueue::KillTimersOf(HWND window) {
    const auto before = timers_.size();
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
    // The hook runs only if a timer was actually removed.
    if (before != timers_.size() && timersChanged_) {
        timersChanged_();
    }
}

std::optional<Clock::time_point> ThreadQueue::NextTimerDue() const {
    std::optional<Clock::time_point> next;
    for (const Timer& timer : timers_) {
        if (!next || timer.due < *next) {
            next = timer.due;
        }
    }
    return next;
}

bool ThreadQueue::HasTimer(HWND window, UINT_PTR id, TIMERPROC procedure) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.window == window && t.id == id && t.procedure == procedure;
    });
}

// Only posted messages are dropped. Sent ones still run later and, finding no window, answer 0.
void ThreadQueue::DiscardMessagesFor(HWND window) {
    std::lock_guard lock(mutex_);
    std::erase_if(posted_, [&](const MSG& msg) { return msg.hwnd == window; });
}

void ThreadQueue::SetEventLoopHooks(std::function<void()> wake, std::function<void()> timersChanged) {
    {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
        // Clearing wakePending_ lets the next arrival wake the newly hooked loop even if a wake
        // was outstanding.
        wakePending_ = false;
    }
    timersChanged_ = std::move(timersChanged);
}

void ThreadQueue::AcknowledgeWake() {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
}

bool ThreadQueue::HasWork() const {
    std::lock_guard lock(mutex_);
    // Timers do not count here; an event loop learns of them through timersChanged and
    // NextTimerDue.
    return !posted_.empty() || !sent_.empty() || quitPending_;
}

void ThreadQueue::Close() {
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Pending senders are taken out under this lock but answered after it is released, so no
        // two queue mutexes are ever held at once.
        unanswered.swap(sent_);
        posted_.clear();
        wake_ = nullptr;
    }
    timersChanged_ = nullptr;
    timers_.clear();
    for (const auto& sent : unanswered) {
        ThreadQueue& sender = *sent->sender;
        {
            std::lock_guard lock(sender.mutex_);
            sent->result = 0;
            sent->done = true;
        }
        sender.arrived_.notify_all();
    }
}

bool ThreadQueue::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    // Thread-local, so the holder's destructor runs when this thread ends and closes its queue.
    thread_local QueueHolder holder;
    if (!holder.queue) {
        const DWORD threadId = GetCurrentThreadId();
        holder.queue = std::make_shared<ThreadQueue>(threadId);
        QueueDirectory& directory = Directory();
        std::lock_guard lock(directory.mutex);
        directory.queues[threadId] = holder.queue;
    }
    return holder.queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
    QueueDirectory& directory = Directory();
    std::lock_guard lock(directory.mutex);
    auto it = directory.queues.find(threadId);
    // A closed queue stays listed until its holder's destructor removes it; posts to it then fail.
    return it == directory.queues.end() ? nullptr : it->second;
}

// Milliseconds from GetTickCount, the same clock timer procedures receive.
DWORD MessageTime() { return GetTickCount(); }

}  // namespace messages
