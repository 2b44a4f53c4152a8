#include "sound/BlockBatcher.h"

#include <algorithm>

#include <sched.h>

namespace wave {
namespace {

// No block is held longer than this after it came.
constexpr std::chrono::milliseconds kBatchWindow{2};
// The shortest sleep worth a system call; a batch due sooner is returned now.
constexpr std::chrono::microseconds kShortestSleep{20};
// How late the system's timer may be believed to wake the thread, at most.
constexpr std::chrono::milliseconds kMaxTimerLateness{1};

}  // namespace

void BlockBatcher::NoteWrite(const Queue& queue) {
    writerCpu_ = sched_getcpu();
    auto now = Clock::now();
    if (!queue.hasBlocks) oldestQueued_ = now;
    // A moving average of the writer's pace over the last few blocks; a pause between writes
    // counts as at most one window, so that one long gap does not stretch the next batches.
    if (lastWrite_ != Clock::time_point{}) {
        auto interval = std::min<Clock::duration>(now - lastWrite_, kBatchWindow);
        writeInterval_ += (interval - writeInterval_) / 8;
    }
    lastWrite_ = now;
}

bool BlockBatcher::Starving(const Queue& queue) const { return queue.queued >= StarvingCount(queue); }

int BlockBatcher::StarvingCount(const Queue& queue) const {
    // The writer cycles through the headers it prepared; with all of them queued it waits.
    return std::max(1, queue.prepared - 1);
}

BlockBatcher::Clock::duration BlockBatcher::BatchWindow(const Queue& queue) const {
    // From a batch's first block to half a block after the one that is due before the writer
    // would wake the thread.
    auto window = writeInterval_ * (StarvingCount(queue) - 2) + writeInterval_ / 2;
    return std::clamp<Clock::duration>(window, Clock::duration::zero(), kBatchWindow);
}

void BlockBatcher::FollowWriter() {
    // The thread does no timed work of its own: it only hands blocks back to the writer. On
    // the writer's processor that is a local switch, and the blocks the callback reads are
    // still in that processor's cache; across processors each batch costs an interprocessor
    // wake-up and a copy of the blocks between caches. Followed lazily: a writer that moves is
    // joined at the next batch; a refusal is not retried for that processor.
    if (writerCpu_ < 0 || writerCpu_ == followedCpu_) return;
    followedCpu_ = writerCpu_;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(writerCpu_, &set);
    sched_setaffinity(0, sizeof set, &set);
}

bool BlockBatcher::Holding(const Queue& queue) const {
    return !due_ && queue.hasBlocks && queue.queued < StarvingCount(queue) && !queue.paused &&
           oldestQueued_ + BatchWindow(queue) - Clock::now() > kShortestSleep;
}

std::optional<BlockBatcher::Clock::duration> BlockBatcher::SleepFor(const Queue& queue, bool holding,
                                                                    bool delivered) const {
    std::optional<Clock::time_point> dueAt;
    if (holding) {
        dueAt = oldestQueued_ + BatchWindow(queue);
    } else if (!queue.hasBlocks && delivered && !queue.paused) {
        // Just returned a batch: more blocks are likely. The next batch is due a window after
        // its first block should come.
        dueAt = lastWrite_ + writeInterval_ + BatchWindow(queue);
    }
    if (!dueAt) return std::nullopt;
    // Set early by the timer's usual lateness, so that the batch comes back when it is due.
    return std::max<Clock::duration>(*dueAt - Clock::now() - timerLateness_, kShortestSleep);
}

void BlockBatcher::Woke(Clock::duration slept, Clock::duration timeout, bool batchTimerFired) {
    due_ = batchTimerFired;
    if (!due_) return;
    auto late = std::clamp<Clock::duration>(slept - timeout, Clock::duration::zero(), kMaxTimerLateness);
    timerLateness_ += (late - timerLateness_) / 8;
}

}  // namespace wave
