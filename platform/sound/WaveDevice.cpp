#include "sound/WaveDevice.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "sound/PcmVolume.h"

namespace wave {
namespace {

// Frames gathered per backend write for backends that take samples.
constexpr std::uint64_t kScratchFrames = 4096;
constexpr int kMaxBackendFds = 8;
// Immediate backends return blocks in batches, on the device thread's own timer: a thread
// hand-over costs tens of microseconds on a virtual machine, on the waker's side as much as on
// the sleeper's, so the writer wakes the thread only when it is about to run out of blocks.
// The timer is set from the writer's pace to fire a little before that; no block is held
// longer than the window.
constexpr std::chrono::milliseconds kBatchWindow{2};
// The shortest sleep worth a system call; a batch due sooner is returned now.
constexpr std::chrono::microseconds kShortestSleep{20};
// How late the system's timer may be believed to wake the thread, at most.
constexpr std::chrono::milliseconds kMaxTimerLateness{1};

void MarkReturned(WAVEHDR* header) { header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE; }

}  // namespace

WaveDevice::WaveDevice(const PcmFormat& format, std::unique_ptr<WaveBackend> backend, WAVEOUTPROC callback,
                       DWORD_PTR instance)
    : format_(format),
      callback_(callback),
      instance_(instance),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      backend_(std::move(backend)) {}

WaveDevice::~WaveDevice() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(m_);
            closing_ = true;
        }
        Wake();
        thread_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool WaveDevice::Start() {
    if (wakeFd_ < 0) return false;
    try {
        if (backend_->WantsSamples())
            scratch_ = std::make_unique<std::uint8_t[]>(kScratchFrames * format_.FrameBytes());
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    return true;
}

void WaveDevice::Wake() {
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can fail here.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

bool WaveDevice::NeedsWakeLocked() {
    // Writes arrive once per block: only a sleeping thread needs the system call, and a
    // lingering one only when the writer is about to run out of blocks.
    if (!sleeping_ || wakePending_) return false;
    if (lingering_ && queuedBlocks_ < StarvingCount()) return false;
    if (!backend_->Immediate()) {
        // Paused, the thread has nothing to do until Restart, which wakes it. Playing, Write
        // has fed the backend already: a thread due to wake for an earlier block needs no
        // wake-up, unless the backend left data over that it does not watch for yet.
        if (paused_) return false;
        const bool leftOver = written_ - fed_ >= format_.FrameBytes();
        if (dueForHead_ && head_ != tail_ && (!leftOver || watchingBackend_)) return false;
    }
    wakePending_ = true;
    return true;
}

int WaveDevice::StarvingCount() const {
    // The writer cycles through the headers it prepared; with all of them queued it waits.
    return std::max(1, preparedBlocks_ - 1);
}

WaveDevice::Clock::duration WaveDevice::BatchWindow() const {
    // From a batch's first block to half a block after the one that is due before the writer
    // would wake the thread.
    auto window = writeInterval_ * (StarvingCount() - 2) + writeInterval_ / 2;
    return std::clamp<Clock::duration>(window, Clock::duration::zero(), kBatchWindow);
}

bool WaveDevice::HoldingBatch() const {
    return backend_->Immediate() && head_ && queuedBlocks_ < StarvingCount() && !paused_ &&
           oldestQueued_ + BatchWindow() - Clock::now() > kShortestSleep;
}

void WaveDevice::Notify(UINT message, DWORD_PTR param) {
    if (callback_) callback_(Handle(), message, instance_, param, 0);
}

MMRESULT WaveDevice::Prepare(WAVEHDR* header) {
    std::lock_guard lock(m_);
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    if (!(header->dwFlags & WHDR_PREPARED)) ++preparedBlocks_;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveDevice::Unprepare(WAVEHDR* header) {
    std::lock_guard lock(m_);
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    if (header->dwFlags & WHDR_PREPARED) --preparedBlocks_;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveDevice::Write(WAVEHDR* header) {
    bool wake;
    {
        std::lock_guard lock(m_);
        if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        if (closing_) return MMSYSERR_INVALHANDLE;
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        header->lpNext = nullptr;
        written_ += header->dwBufferLength;
        header->reserved = static_cast<DWORD_PTR>(written_);
        NoteWriteTime();
        (tail_ ? tail_->lpNext : head_) = header;
        tail_ = header;
        ++queuedBlocks_;
        // A backend that plays in real time gets the block now, as the device thread would on
        // waking: no backend call blocks, and the thread need not wake just to pass it on.
        if (!backend_->Immediate()) Feed();
        wake = NeedsWakeLocked();
    }
    if (wake) Wake();
    return MMSYSERR_NOERROR;
}

void WaveDevice::NoteWriteTime() {
    if (!backend_->Immediate()) return;
    writerCpu_ = sched_getcpu();
    auto now = Clock::now();
    if (!head_) oldestQueued_ = now;
    // A moving average of the writer's pace over the last few blocks; a pause between writes
    // counts as at most one window, so that one long gap does not stretch the next batches.
    if (lastWrite_ != Clock::time_point{}) {
        auto interval = std::min<Clock::duration>(now - lastWrite_, kBatchWindow);
        writeInterval_ += (interval - writeInterval_) / 8;
    }
    lastWrite_ = now;
}

void WaveDevice::FollowWriterCpu() {
    // An immediate backend does no timed work of its own: the thread only hands blocks back to
    // the writer. On the writer's processor that is a local switch, and the blocks the callback
    // reads are still in that processor's cache; across processors each batch costs an
    // interprocessor wake-up and a copy of the blocks between caches. Followed lazily: a
    // writer that moves is joined at the next batch; a refusal is not retried for that CPU.
    if (!backend_->Immediate() || writerCpu_ < 0 || writerCpu_ == followedCpu_) return;
    followedCpu_ = writerCpu_;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(writerCpu_, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void WaveDevice::Pause() {
    {
        std::lock_guard lock(m_);
        if (paused_) return;
        paused_ = true;
        backend_->SetRunning(false);
    }
    Wake();
}

void WaveDevice::Restart() {
    {
        std::lock_guard lock(m_);
        if (!paused_) return;
        paused_ = false;
        backend_->SetRunning(true);
    }
    Wake();
}

MMRESULT WaveDevice::Reset() {
    std::unique_lock lock(m_);
    backend_->Drop();
    for (WAVEHDR* h = head_; h; h = h->lpNext) MarkReturned(h);
    if (head_) {
        // Behind any earlier dropped ones, so blocks come back in the order written.
        WAVEHDR** end = &returning_;
        while (*end) end = &(*end)->lpNext;
        *end = head_;
    }
    head_ = tail_ = nullptr;
    queuedBlocks_ = 0;
    written_ = fed_ = 0;
    dueForHead_ = false;
    if (OnDeviceThread()) return MMSYSERR_NOERROR;  // from the callback: cannot wait for itself
    Wake();
    returned_.wait(lock, [this] { return !returning_ && !delivering_; });
    return MMSYSERR_NOERROR;
}

std::uint64_t WaveDevice::PlayedFrames() {
    std::lock_guard lock(m_);
    return backend_->Played();
}

MMRESULT WaveDevice::Close() {
    {
        std::lock_guard lock(m_);
        if (head_ || returning_) return WAVERR_STILLPLAYING;
        if (closing_) return MMSYSERR_INVALHANDLE;
        if (OnDeviceThread()) return MMSYSERR_ERROR;
        closing_ = true;
    }
    Wake();
    thread_.join();
    return MMSYSERR_NOERROR;
}

void WaveDevice::Gather(std::uint8_t* to, std::uint64_t bytes) {
    std::uint64_t at = fed_;
    for (WAVEHDR* h = head_; h && bytes > 0; h = h->lpNext) {
        std::uint64_t end = h->reserved;
        if (at >= end) continue;
        std::uint64_t start = end - h->dwBufferLength;
        std::uint64_t n = std::min(bytes, end - at);
        std::copy_n(reinterpret_cast<const std::uint8_t*>(h->lpData) + (at - start), n, to);
        to += n;
        at += n;
        bytes -= n;
    }
}

void WaveDevice::Feed() {
    if (paused_) return;
    const unsigned align = format_.FrameBytes();
    for (;;) {
        std::uint64_t frames = (written_ - fed_) / align;
        if (frames == 0) break;
        std::uint64_t room = backend_->Writable();
        if (room == 0) return;
        std::uint64_t n = std::min(frames, room);
        std::uint64_t taken;
        if (scratch_) {
            n = std::min(n, kScratchFrames);
            Gather(scratch_.get(), n * align);
            ScaleInPlace(scratch_.get(), n * align, format_.bits, DeviceVolume().load());
            taken = backend_->Write(scratch_.get(), n);
        } else {
            taken = backend_->Write(nullptr, n);
        }
        fed_ += taken * align;
        if (taken < n) return;
    }
    backend_->NoMoreData();
}

WAVEHDR* WaveDevice::TakeFinished() {
    WAVEHDR* done = returning_;
    returning_ = nullptr;
    WAVEHDR** end = &done;
    while (*end) end = &(*end)->lpNext;
    std::uint64_t played = backend_->Played() * format_.FrameBytes();
    while (head_ && head_->reserved <= played && head_->reserved <= fed_) {
        WAVEHDR* h = head_;
        head_ = h->lpNext;
        if (!head_) tail_ = nullptr;
        --queuedBlocks_;
        h->lpNext = nullptr;
        MarkReturned(h);
        *end = h;
        end = &h->lpNext;
    }
    return done;
}

void WaveDevice::Run() {
    Notify(WOM_OPEN, 0);
    std::unique_lock lock(m_);
    bool delivered = false;
    bool batchDue = false;  // woken by the batch timer: return what is queued
    while (!closing_) {
        FollowWriterCpu();
        const bool holding = !batchDue && HoldingBatch();
        if (!holding) Feed();
        if (WAVEHDR* done = !holding || returning_ ? TakeFinished() : nullptr) {
            delivered = true;
            delivering_ = true;
            lock.unlock();
            while (done) {
                // Read the link first: once returned, the block may be written again at once.
                WAVEHDR* next = done->lpNext;
                Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(done));
                done = next;
            }
            lock.lock();
            delivering_ = false;
            batchDue = false;
            returned_.notify_all();
            continue;
        }

        // How long to sleep; negative: until woken.
        Clock::duration timeout{-1};
        std::optional<Clock::time_point> batchDueAt;
        dueForHead_ = false;
        if (holding) {
            batchDueAt = oldestQueued_ + BatchWindow();
        } else if (head_) {
            const unsigned align = format_.FrameBytes();
            int hint = backend_->WaitHintMs((head_->reserved + align - 1) / align);
            // 0: not reachable yet (a frame is still incomplete).
            if (hint >= 0) timeout = std::chrono::milliseconds(std::max(hint, 1));
            dueForHead_ = hint >= 0;
        } else if (backend_->Immediate() && delivered && !paused_) {
            // Just returned a batch: more blocks are likely. The next batch is due a window
            // after its first block should come.
            batchDueAt = lastWrite_ + writeInterval_ + BatchWindow();
        }
        const bool batchTimer = batchDueAt.has_value();
        // Set early by the timer's usual lateness, so that the batch comes back when it is due.
        if (batchTimer)
            timeout = std::max<Clock::duration>(*batchDueAt - Clock::now() - timerLateness_, kShortestSleep);
        lingering_ = batchTimer;
        delivered = false;
        pollfd fds[1 + kMaxBackendFds];
        fds[0] = {wakeFd_, POLLIN, 0};
        int count = 1;
        if (!paused_ && written_ - fed_ >= format_.FrameBytes())
            count += backend_->PollDescriptors(fds + 1, kMaxBackendFds);
        watchingBackend_ = count > 1;
        sleeping_ = true;
        lock.unlock();
        timespec wait{};
        if (timeout >= Clock::duration::zero()) {
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
            wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        }
        const Clock::time_point asleep = Clock::now();
        int ready = ppoll(fds, static_cast<nfds_t>(count),
                          timeout >= Clock::duration::zero() ? &wait : nullptr, nullptr);
        batchDue = batchTimer && ready == 0;
        if (batchDue) {
            auto late = std::clamp<Clock::duration>(Clock::now() - asleep - timeout, Clock::duration::zero(),
                                                    kMaxTimerLateness);
            timerLateness_ += (late - timerLateness_) / 8;
        }
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t value;
            [[maybe_unused]] ssize_t n = read(wakeFd_, &value, sizeof value);
        }
        lock.lock();
        sleeping_ = false;
        wakePending_ = false;
        if (count > 1 && ready > 0) backend_->AfterPoll(fds + 1, count - 1);
    }
    lock.unlock();
    Notify(WOM_CLOSE, 0);
}

}  // namespace wave
