#include "sound/WaveDevice.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/eventfd.h>
#include <unistd.h>

#include "sound/PcmVolume.h"

namespace wave {
namespace {

// Frames gathered per backend write for backends that take samples.
constexpr std::uint64_t kScratchFrames = 4096;

void MarkReturned(WAVEHDR* header) { header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE; }

}  // namespace

WaveDevice::WaveDevice(const PcmFormat& format, std::unique_ptr<WaveBackend> backend, WAVEOUTPROC callback,
                       DWORD_PTR instance)
    : format_(format),
      callback_(callback),
      instance_(instance),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      backend_(std::move(backend)),
      batcher_(backend_->Batcher()) {}

WaveDevice::~WaveDevice() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(m_);
            state_.stage = State::Stage::Closing;
        }
        Wake();
        returned_.notify_all();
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

BlockBatcher::Queue WaveDevice::QueueNow() const {
    return {head_ != nullptr, queuedBlocks_, preparedBlocks_, state_.paused};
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
        std::unique_lock lock(m_);
        if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        if (state_.stage == State::Stage::Closing) return MMSYSERR_INVALHANDLE;
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        header->lpNext = nullptr;
        written_ += header->dwBufferLength;
        header->reserved = static_cast<DWORD_PTR>(written_);
        if (batcher_) batcher_->NoteWrite(QueueNow());
        (tail_ ? tail_->lpNext : head_) = header;
        tail_ = header;
        ++queuedBlocks_;
        // A backend that plays in real time gets the block now, as the device thread would on
        // waking: no backend call blocks, and the thread need not wake just to pass it on.
        if (!batcher_) Feed();
        if (HandBackHere()) HandBackNow(lock);
        wake = head_ != nullptr && WakeFor(Event::Write);
    }
    if (wake) Wake();
    return MMSYSERR_NOERROR;
}

bool WaveDevice::HandBackHere() const {
    // Such a backend plays a block the moment it is fed: the writer hands it back itself, and no
    // thread need wake for it. Not while paused (nothing plays), and not before WOM_OPEN or while
    // blocks are on their way back already, which must come first; the device thread sees to
    // those.
    return backend_->HandsBackOnWrite() && state_.stage == State::Stage::Open && !state_.paused &&
           state_.returner == State::Returner::None && !returning_;
}

void WaveDevice::HandBackNow(std::unique_lock<std::mutex>& lock) {
    Feed();
    WAVEHDR* done = TakeFinished();
    if (!done) return;
    state_.returner = State::Returner::Writer;
    lock.unlock();
    ReturnBlocks(done);
    lock.lock();
    state_.returner = State::Returner::None;
    returned_.notify_all();
}

void WaveDevice::ReturnBlocks(WAVEHDR* done) {
    while (done) {
        // Read the link first: once returned, the block may be written again at once.
        WAVEHDR* next = done->lpNext;
        Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(done));
        done = next;
    }
}

void WaveDevice::Pause() {
    bool wake;
    {
        std::lock_guard lock(m_);
        if (state_.paused) return;
        state_.paused = true;
        backend_->SetRunning(false);
        wake = WakeFor(Event::Pause);
    }
    if (wake) Wake();
}

void WaveDevice::Restart() {
    bool wake;
    {
        std::lock_guard lock(m_);
        if (!state_.paused) return;
        state_.paused = false;
        backend_->SetRunning(true);
        wake = WakeFor(Event::Restart);
    }
    if (wake) Wake();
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
    if (OnDeviceThread()) return MMSYSERR_NOERROR;  // from the callback: cannot wait for itself
    if (WakeFor(Event::Reset)) Wake();
    returned_.wait(lock, [this] { return !returning_ && state_.returner == State::Returner::None; });
    return MMSYSERR_NOERROR;
}

std::uint64_t WaveDevice::PlayedFrames() {
    std::lock_guard lock(m_);
    return backend_->Played();
}

MMRESULT WaveDevice::Close() {
    bool wake;
    {
        std::lock_guard lock(m_);
        if (head_ || returning_ || state_.returner == State::Returner::Writer) return WAVERR_STILLPLAYING;
        if (state_.stage == State::Stage::Closing) return MMSYSERR_INVALHANDLE;
        if (OnDeviceThread()) return MMSYSERR_ERROR;
        state_.stage = State::Stage::Closing;
        wake = WakeFor(Event::Close);
    }
    if (wake) Wake();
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
    if (state_.paused) return;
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

std::uint64_t WaveDevice::EndFrame(const WAVEHDR* header) const {
    const unsigned align = format_.FrameBytes();
    return (header->reserved + align - 1) / align;
}

WAVEHDR* WaveDevice::ReturnPoint() const {
    // Played blocks go back a quarter of the writer's ring at a time: the writer then fills them
    // in one go, so a block costs the device thread and the writer half a wake-up each, while the
    // rest of the ring, still queued, keeps the sound going. Not more: the level meter the writer
    // posts with its blocks would move too seldom (a quarter of 8 blocks is about 0.2 s).
    const int together = std::min(std::max(1, preparedBlocks_ / 4), queuedBlocks_);
    WAVEHDR* h = head_;
    for (int i = 1; h && h->lpNext && i < together; ++i) h = h->lpNext;
    return h;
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

// Sleeping and waking: the one place that decides both (the table in README.md).

WaveDevice::Step WaveDevice::NextStep(bool delivered) {
    Step step;
    if (batcher_) batcher_->FollowWriter();
    const bool holding = batcher_ && batcher_->Holding(QueueNow());
    if (!holding) Feed();
    // The queued block whose end the thread waits for, and how long until it is played
    // (negative: not reachable now).
    WAVEHDR* waitFor = batcher_ ? head_ : ReturnPoint();
    int hint = waitFor ? backend_->WaitHintMs(EndFrame(waitFor)) : -1;
    if (waitFor != head_ && hint <= 0) {
        // Reached, or never to be reached as things stand: what is played goes back now.
        waitFor = head_;
        hint = backend_->WaitHintMs(EndFrame(waitFor));
    }
    const bool holdPlayed = holding || waitFor != head_;
    if (!holdPlayed || returning_) step.done = TakeFinished();
    if (step.done) return step;

    std::optional<Clock::duration> batchSleep;
    if (batcher_) batchSleep = batcher_->SleepFor(QueueNow(), holding, delivered);
    const bool forBlock = !batchSleep && waitFor && hint >= 0;  // 0: a frame is still incomplete
    if (batchSleep) {
        step.timeout = *batchSleep;
    } else if (forBlock) {
        step.timeout = std::chrono::milliseconds(std::max(hint, 1));
    }
    if (!state_.paused && written_ - fed_ >= format_.FrameBytes())
        step.fdCount = backend_->PollDescriptors(step.fds, Step::kMaxFds);
    using W = State::Wait;
    step.wait = batchSleep ? W::Batch
                : forBlock ? (step.fdCount > 0 ? W::BlockOrRoom : W::Block)
                           : (step.fdCount > 0 ? W::Room : W::Idle);
    return step;
}

bool WaveDevice::WakeFor(Event event) {
    using W = State::Wait;
    const W wait = state_.wait;
    // Awake, it looks at everything before it sleeps; a wake-up already on its way or the end
    // of a writer's hand-back (returned_) will bring it round.
    if (wait == W::Awake || wait == W::Woken || wait == W::ForWriter) return false;
    bool wake = true;
    if (event == Event::Write) {
        // Writes come once per block: only what changes the thread's plan wakes it. Paused,
        // nothing plays until Restart, which wakes it.
        const bool oneQueued = head_ == tail_;
        const bool leftOver = written_ - fed_ >= format_.FrameBytes();
        if (state_.paused) {
            wake = false;
        } else if (wait == W::Batch) {
            // Lingering on the batch timer: only a writer about to run out of blocks.
            wake = batcher_->Starving(QueueNow());
        } else if (wait == W::Block) {
            // Write fed the backend already: a thread due to wake for an earlier block needs
            // nothing, unless the backend left data over that it does not watch for yet.
            wake = oneQueued || leftOver;
        } else if (wait == W::BlockOrRoom) {
            wake = oneQueued;
        }
    }
    if (wake) state_.wait = W::Woken;
    return wake;
}

void WaveDevice::Run() {
    Notify(WOM_OPEN, 0);
    std::unique_lock lock(m_);
    if (state_.stage == State::Stage::Opening) state_.stage = State::Stage::Open;
    bool delivered = false;
    while (state_.stage != State::Stage::Closing) {
        if (state_.returner == State::Returner::Writer) {
            // A writer is handing blocks back itself: what is played after them waits.
            state_.wait = State::Wait::ForWriter;
            returned_.wait(lock, [this] {
                return state_.returner != State::Returner::Writer || state_.stage == State::Stage::Closing;
            });
            state_.wait = State::Wait::Awake;
            continue;
        }
        Step step = NextStep(delivered);
        if (step.done) {
            delivered = true;
            state_.returner = State::Returner::Thread;
            lock.unlock();
            ReturnBlocks(step.done);
            lock.lock();
            state_.returner = State::Returner::None;
            if (batcher_) batcher_->Delivered();
            returned_.notify_all();
            continue;
        }
        delivered = false;
        pollfd fds[1 + Step::kMaxFds];
        fds[0] = {wakeFd_, POLLIN, 0};
        std::copy_n(step.fds, step.fdCount, fds + 1);
        const int count = 1 + step.fdCount;
        state_.wait = step.wait;
        lock.unlock();
        timespec wait{};
        const bool timed = step.timeout >= Clock::duration::zero();
        if (timed) {
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(step.timeout).count();
            wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        }
        const Clock::time_point asleep = Clock::now();
        int ready = ppoll(fds, static_cast<nfds_t>(count), timed ? &wait : nullptr, nullptr);
        const Clock::duration slept = Clock::now() - asleep;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t value;
            [[maybe_unused]] ssize_t n = read(wakeFd_, &value, sizeof value);
        }
        lock.lock();
        state_.wait = State::Wait::Awake;
        if (batcher_) batcher_->Woke(slept, step.timeout, step.wait == State::Wait::Batch && ready == 0);
        if (count > 1 && ready > 0) backend_->AfterPoll(fds + 1, count - 1);
    }
    lock.unlock();
    Notify(WOM_CLOSE, 0);
}

}  // namespace wave
