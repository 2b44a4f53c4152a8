#include "sound/WaveDevice.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/eventfd.h>
#include <sys/timerfd.h>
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
      writerWakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      standbyFd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
      backend_(std::move(backend)),
      batcher_(backend_->Batcher()) {}

WaveDevice::~WaveDevice() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(m_);
            state_.stage = State::Stage::Closing;
        }
        WakeUp(kWakeThread | kWakeWriter);
        returned_.notify_all();
        thread_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    if (writerWakeFd_ >= 0) close(writerWakeFd_);
    if (standbyFd_ >= 0) close(standbyFd_);
}

bool WaveDevice::Start() {
    if (wakeFd_ < 0 || writerWakeFd_ < 0 || standbyFd_ < 0) return false;
    try {
        if (backend_->WantsSamples())
            scratch_ = std::make_unique<std::uint8_t[]>(kScratchFrames * format_.FrameBytes());
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    return true;
}

void WaveDevice::WakeUp(unsigned which) {
    const std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can fail here.
    for (const auto& [bit, fd] : {std::pair{kWakeThread, wakeFd_}, std::pair{kWakeWriter, writerWakeFd_}}) {
        if (which & bit) {
            [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
        }
    }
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
    unsigned wake;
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
        if (state_.wait == State::Wait::Standby || state_.wait == State::Wait::StandbyOrRoom) {
            // The queue's end moved on: so does the deadline of the thread standing by.
            const int hint = StandbyHintMs();
            if (hint > 0) ArmStandby(std::chrono::milliseconds(hint));
        }
        if (HandBackHere()) HandBackNow(lock);
        wake = head_ != nullptr ? WakeFor(Event::Write) : 0;
    }
    WakeUp(wake);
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
    ++deliveries_;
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
    unsigned wake;
    {
        std::lock_guard lock(m_);
        if (state_.paused) return;
        state_.paused = true;
        backend_->SetRunning(false);
        wake = WakeFor(Event::Pause);
    }
    WakeUp(wake);
}

void WaveDevice::Restart() {
    unsigned wake;
    {
        std::lock_guard lock(m_);
        if (!state_.paused) return;
        state_.paused = false;
        backend_->SetRunning(true);
        wake = WakeFor(Event::Restart);
    }
    WakeUp(wake);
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
    // Blocks written after this come back from the thread until the writer waits for one again.
    state_.writerComes = false;
    WakeUp(WakeFor(Event::Reset));
    if (OnDeviceThread()) return MMSYSERR_NOERROR;  // from the callback: cannot wait for itself
    returned_.wait(lock, [this] { return !returning_ && state_.returner == State::Returner::None; });
    return MMSYSERR_NOERROR;
}

std::uint64_t WaveDevice::PlayedFrames() {
    std::lock_guard lock(m_);
    return backend_->Played();
}

MMRESULT WaveDevice::Close() {
    unsigned wake;
    {
        std::lock_guard lock(m_);
        if (head_ || returning_ || state_.returner == State::Returner::Writer) return WAVERR_STILLPLAYING;
        if (state_.stage == State::Stage::Closing) return MMSYSERR_INVALHANDLE;
        if (OnDeviceThread()) return MMSYSERR_ERROR;
        state_.stage = State::Stage::Closing;
        wake = WakeFor(Event::Close);
    }
    WakeUp(wake);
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

WaveDevice::Step WaveDevice::NextStep(bool delivered, bool forWriter) {
    Step step;
    if (!forWriter && state_.writerComes && !returning_) {
        // The writer comes for its blocks and gets them on its own thread: the thread only
        // makes sure that none comes back later than the end of the queue, should it not come.
        // Data the backend could not take yet is watched for by the writer while it is inside,
        // and by the thread throughout, so that the writer's coming and going need not wake it
        // (a card signals room only when it runs low: no wake-up while the writer keeps it
        // filled).
        Feed();
        const bool leftOver = written_ - fed_ >= format_.FrameBytes();
        const int hint = head_ ? StandbyHintMs() : 0;
        if (head_ && (hint > 0 || (hint < 0 && state_.paused))) {
            if (leftOver && !state_.paused) step.fdCount = backend_->PollDescriptors(step.fds, Step::kMaxFds);
            if (!leftOver || state_.writerInside || step.fdCount > 0) {
                step.wait = step.fdCount > 0 ? State::Wait::StandbyOrRoom : State::Wait::Standby;
                if (hint > 0) step.timeout = std::chrono::milliseconds(hint);
                return step;
            }
            step.fdCount = 0;
        }
        state_.writerComes = false;
    }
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

unsigned WaveDevice::WakeFor(Event event) {
    using W = State::Wait;
    const bool oneQueued = head_ == tail_;
    const bool leftOver = written_ - fed_ >= format_.FrameBytes();
    const auto needs = [&](W wait) {
        // Awake, a sleeper looks at everything before it sleeps; a wake-up already on its way
        // or the end of a writer's hand-back (returned_) will bring it round.
        if (wait == W::Awake || wait == W::Woken || wait == W::ForWriter) return false;
        if (event != Event::Write) return true;
        // Writes come once per block: only what changes a sleeper's plan wakes it. Paused,
        // nothing plays until Restart, which wakes it.
        if (state_.paused) return false;
        switch (wait) {
            case W::Batch:
                // Lingering on the batch timer: only a writer about to run out of blocks.
                return batcher_->Starving(QueueNow());
            case W::Block:
                // Write fed the backend already: a sleeper due to wake for an earlier block
                // needs nothing, unless the backend left data over that it does not watch for.
                return oneQueued || leftOver;
            case W::BlockOrRoom:
                return oneQueued;
            case W::Standby:
                return leftOver;
            case W::StandbyOrRoom:
                return false;  // it watches for room already; Write moved its deadline
            default:
                return true;
        }
    };
    unsigned wake = 0;
    if (needs(state_.wait)) {
        state_.wait = W::Woken;
        wake |= kWakeThread;
    }
    if (needs(state_.writerWait)) {
        state_.writerWait = W::Woken;
        wake |= kWakeWriter;
    }
    return wake;
}

int WaveDevice::Sleep(std::unique_lock<std::mutex>& lock, const Step& step, int wakeFd,
                      Clock::duration& slept) {
    pollfd fds[2 + Step::kMaxFds];
    fds[0] = {wakeFd, POLLIN, 0};
    std::copy_n(step.fds, step.fdCount, fds + 1);
    int count = 1 + step.fdCount;
    const bool standby = (step.wait == State::Wait::Standby || step.wait == State::Wait::StandbyOrRoom) &&
                         step.timeout >= Clock::duration::zero();
    if (standby) {
        ArmStandby(step.timeout);
        fds[count++] = {standbyFd_, POLLIN, 0};
    }
    lock.unlock();
    timespec wait{};
    const bool timed = !standby && step.timeout >= Clock::duration::zero();
    if (timed) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(step.timeout).count();
        wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
    const Clock::time_point asleep = Clock::now();
    int ready = ppoll(fds, static_cast<nfds_t>(count), timed ? &wait : nullptr, nullptr);
    slept = Clock::now() - asleep;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        std::uint64_t value;
        [[maybe_unused]] ssize_t n = read(wakeFd, &value, sizeof value);
    }
    if (standby && ready > 0 && (fds[count - 1].revents & POLLIN)) {
        std::uint64_t expirations;
        [[maybe_unused]] ssize_t n = read(standbyFd_, &expirations, sizeof expirations);
    }
    lock.lock();
    if (step.fdCount > 0 && ready > 0) backend_->AfterPoll(fds + 1, step.fdCount);
    return ready;
}

int WaveDevice::StandbyHintMs() {
    const int hint = backend_->WaitHintMs(EndFrame(tail_));
    if (hint <= 0) return hint;
    // A backend's hint may count only what it holds (ALSA: its own buffer); the rest of the
    // queue plays after that in real time.
    const std::uint64_t played = backend_->Played();
    const std::uint64_t end = EndFrame(tail_);
    const std::uint64_t rate = std::max(1u, format_.rate);
    const std::uint64_t ms = end > played ? ((end - played) * 1000 + rate - 1) / rate : 0;
    return static_cast<int>(std::clamp<std::uint64_t>(ms, static_cast<std::uint64_t>(hint), 60000));
}

void WaveDevice::ArmStandby(Clock::duration after) {
    const auto ns =
        std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(after).count(), 1);
    itimerspec due{};
    due.it_value = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    timerfd_settime(standbyFd_, 0, &due, nullptr);
}

MMRESULT WaveDevice::WaitForReturn() {
    std::unique_lock lock(m_);
    if (batcher_) return MMSYSERR_NOTSUPPORTED;
    if (OnDeviceThread()) return MMSYSERR_ERROR;
    const std::uint64_t seen = deliveries_;
    const auto waiting = [&] {
        return deliveries_ == seen && state_.stage != State::Stage::Closing &&
               (head_ || returning_ || state_.returner != State::Returner::None);
    };
    if (state_.writerInside) {
        // Another writer runs the loop already.
        returned_.wait(lock, [&] { return !waiting(); });
        return MMSYSERR_NOERROR;
    }
    state_.writerInside = true;
    state_.writerComes = true;
    while (waiting()) {
        if (state_.returner != State::Returner::None) {
            returned_.wait(lock, [&] { return state_.returner == State::Returner::None; });
            continue;
        }
        Step step = NextStep(false, true);
        if (step.done) {
            state_.returner = State::Returner::Writer;
            lock.unlock();
            ReturnBlocks(step.done);
            lock.lock();
            state_.returner = State::Returner::None;
            ++deliveries_;
            returned_.notify_all();
            break;
        }
        Clock::duration slept{};
        state_.writerWait = step.wait;
        Sleep(lock, step, writerWakeFd_, slept);
        state_.writerWait = State::Wait::Awake;
    }
    state_.writerInside = false;
    // Data the backend could not take yet was the writer's to watch for; the thread takes it over
    // (unless it watches for room already).
    if (state_.wait == State::Wait::Standby && written_ - fed_ >= format_.FrameBytes()) {
        state_.wait = State::Wait::Woken;
        WakeUp(kWakeThread);
    }
    return MMSYSERR_NOERROR;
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
        Step step = NextStep(delivered, false);
        if (step.done) {
            delivered = true;
            state_.returner = State::Returner::Thread;
            lock.unlock();
            ReturnBlocks(step.done);
            lock.lock();
            state_.returner = State::Returner::None;
            ++deliveries_;
            if (batcher_) batcher_->Delivered();
            returned_.notify_all();
            // A writer waiting for its blocks in ppoll() learns of them.
            if (state_.writerWait != State::Wait::Awake && state_.writerWait != State::Wait::Woken) {
                state_.writerWait = State::Wait::Woken;
                WakeUp(kWakeWriter);
            }
            continue;
        }
        delivered = false;
        state_.wait = step.wait;
        Clock::duration slept{};
        const int ready = Sleep(lock, step, wakeFd_, slept);
        state_.wait = State::Wait::Awake;
        if (batcher_) batcher_->Woke(slept, step.timeout, step.wait == State::Wait::Batch && ready == 0);
    }
    lock.unlock();
    Notify(WOM_CLOSE, 0);
}

}  // namespace wave
