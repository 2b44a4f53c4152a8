// How an immediate backend ("fast", "file:") paces the return of blocks. Such a backend plays a
// block the moment it is fed, so the device thread would otherwise hand every block back at
// once, and the writer and the thread would wake each other for every block. A thread
// hand-over costs tens of microseconds on a virtual machine, on the waker's side as much as on
// the sleeper's: instead the device returns blocks in batches on its own timer, set from the
// writer's pace to fire a little before the writer would run out of prepared blocks, and the
// writer wakes the thread only when it is about to run out. No block is held longer than the
// batch window.
//
// Owned by the backend; every call is made under the device's mutex, like the backend's own.
#pragma once

#include <chrono>
#include <optional>

namespace wave {

class BlockBatcher {
public:
    using Clock = std::chrono::steady_clock;

    // The device's queue as the batcher sees it.
    struct Queue {
        bool hasBlocks = false;
        int queued = 0;    // blocks written and not yet returned
        int prepared = 0;  // blocks the writer cycles through
        bool paused = false;
    };

    // A block is being queued (`queue` as it was before).
    void NoteWrite(const Queue& queue);
    // Whether the writer is about to run out of prepared blocks: a write then wakes the device
    // thread sleeping on the batch timer.
    bool Starving(const Queue& queue) const;

    // Device thread: moves it to the writer's processor.
    void FollowWriter();
    // Device thread: whether to hold the queued blocks back a while longer.
    bool Holding(const Queue& queue) const;
    // Device thread, before it sleeps: how long until the batch timer fires, if it is to run.
    // `holding` is Holding()'s answer of this round; `delivered` says a batch was just returned.
    std::optional<Clock::duration> SleepFor(const Queue& queue, bool holding, bool delivered) const;
    // Device thread, after every sleep: how long it slept, the timeout it was given, and
    // whether the batch timer ended it (the batch is then due).
    void Woke(Clock::duration slept, Clock::duration timeout, bool batchTimerFired);
    // Device thread: a batch went back.
    void Delivered() { due_ = false; }

private:
    int StarvingCount(const Queue& queue) const;
    Clock::duration BatchWindow(const Queue& queue) const;

    Clock::time_point oldestQueued_;
    Clock::time_point lastWrite_;
    Clock::duration writeInterval_{};
    int writerCpu_ = -1;  // the processor of the last write
    // Device thread only.
    bool due_ = false;  // the batch timer fired: return what is queued
    Clock::duration timerLateness_{};
    int followedCpu_ = -1;
};

}  // namespace wave
