// One open wave output device: the queue of written blocks, the thread that feeds them to the
// backend and returns them through the caller's callback, and the backend itself.
//
// Locking: one mutex (m_) guards the queue, the counters and every backend call. The device
// thread never holds m_ while it runs the callback or sleeps in poll(); so the callback may take
// any lock of the caller that the caller does not hold while waiting in Reset or Close.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/BlockBatcher.h"
#include "sound/WaveBackend.h"

namespace wave {

class WaveDevice {
public:
    WaveDevice(const PcmFormat& format, std::unique_ptr<WaveBackend> backend, WAVEOUTPROC callback,
               DWORD_PTR instance);
    ~WaveDevice();
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    // Starts the device thread (which sends WOM_OPEN). False if the system refuses.
    bool Start();
    HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }
    const PcmFormat& Format() const { return format_; }

    MMRESULT Prepare(WAVEHDR* header);
    MMRESULT Unprepare(WAVEHDR* header);
    MMRESULT Write(WAVEHDR* header);
    void Pause();
    void Restart();
    // Returns once every block queued before the call has been handed back (WOM_DONE).
    MMRESULT Reset();
    // A writer waits for a block to come back (real-time backends; MMSYSERR_NOTSUPPORTED
    // otherwise): see wave::WaitForReturn.
    MMRESULT WaitForReturn();
    std::uint64_t PlayedFrames();
    // WAVERR_STILLPLAYING while blocks are queued; otherwise stops the thread (after WOM_CLOSE).
    MMRESULT Close();

private:
    // The device's state besides its queue. Guarded by m_; it changes only as the table of
    // events and states in README.md says. Invariants:
    //  - returner == Thread implies wait == Awake (the thread itself is running the callback);
    //    wait == ForWriter implies returner == Writer. At most one returner at a time, so blocks
    //    go back in the order they were written.
    //  - returner == Writer only while stage == Open, not paused, and nothing dropped by a reset
    //    waits to go back (those come first, from the thread).
    //  - Block, Room and BlockOrRoom only for real-time backends (no batcher), Batch only for
    //    immediate ones; Room and BlockOrRoom only while not paused and data is left over that
    //    the backend could not take yet.
    //  - wait other than Awake and ForWriter: the thread has released m_ to sleep in ppoll() and
    //    re-reads everything under m_ when it wakes; whoever changes what it waits for decides in
    //    WakeFor() whether to wake it. The same holds for writerWait, the sleep of a writer
    //    inside WaitForReturn (writerInside), which runs the thread's loop for it meanwhile.
    //  - Standby and StandbyOrRoom only while writerComes, for a real-time backend, with blocks
    //    queued: the writer comes for its blocks, and the thread wakes at the latest when the
    //    whole queue is played (then it returns them itself, and writerComes ends); each write
    //    moves that deadline on. StandbyOrRoom while data is left over and not paused: the thread
    //    watches the backend's descriptors as well. Standby with data left over only while the
    //    writer is inside (it watches them), when paused or the backend has none to watch.
    struct State {
        enum class Stage : std::uint8_t { Opening, Open, Closing };  // Opening: no WOM_OPEN yet
        // Who is sending WOM_DONE with m_ released.
        enum class Returner : std::uint8_t { None, Thread, Writer };
        enum class Wait : std::uint8_t {
            Awake,          // running its loop: it looks at the queue before it sleeps
            Woken,          // asleep, and a wake-up is on its way
            Idle,           // asleep until woken
            Block,          // asleep until the queued block it returns at is played (a timeout)
            Room,           // asleep until the backend's descriptors say it has room
            BlockOrRoom,    // both of the above
            Batch,          // asleep on the batch timer (immediate backends)
            ForWriter,      // waiting (on returned_) for a writer that hands blocks back
            Standby,        // a writer comes for its blocks; asleep until the queue is played
            StandbyOrRoom,  // Standby, and the backend's descriptors (data left over)
        };
        Stage stage = Stage::Opening;
        bool paused = false;
        Returner returner = Returner::None;
        Wait wait = Wait::Awake;
        // A writer waits for its blocks in WaitForReturn: set by it, ended by a reset or by the
        // thread when the writer did not come before the queue was played.
        bool writerComes = false;
        bool writerInside = false;  // a writer is in WaitForReturn, running the loop
        Wait writerWait = Wait::Awake;
    };
    enum class Event : std::uint8_t { Write, Pause, Restart, Reset, Close };
    // The device thread's plan for one round of its loop: blocks to hand back now, or how to
    // sleep.
    struct Step {
        WAVEHDR* done = nullptr;
        State::Wait wait = State::Wait::Idle;
        std::chrono::steady_clock::duration timeout{-1};  // negative: until woken
        static constexpr int kMaxFds = 8;
        pollfd fds[kMaxFds];  // the backend's descriptors to watch: the first `fdCount`
        int fdCount = 0;
    };

    void Run();
    // The two halves of the one rule for sleeping and waking, both with m_ held. NextStep: what
    // the thread does next (it may feed the backend). WakeFor: whether `event` must wake the
    // sleeping thread; true means the caller must Wake() after releasing m_, and the state now
    // says a wake-up is on its way.
    Step NextStep(bool delivered, bool forWriter);
    // Which sleepers to wake: the thread (kWakeThread), the writer in WaitForReturn (kWakeWriter).
    static constexpr unsigned kWakeThread = 1, kWakeWriter = 2;
    unsigned WakeFor(Event event);
    void WakeUp(unsigned which);
    // Sleeps in ppoll() as `step` says, on `wakeFd` and the backend's descriptors; m_ is released
    // meanwhile. Returns ppoll's answer.
    int Sleep(std::unique_lock<std::mutex>& lock, const Step& step, int wakeFd,
              std::chrono::steady_clock::duration& slept);
    // Standby: how long until the whole queue is played (the backend's hint, or at least what a
    // real-time backend holds beyond the data it was fed). Negative: not while things stand.
    int StandbyHintMs();
    // Standby's deadline is a timer rather than ppoll's timeout, so that a writer that queues
    // more moves it later without waking the thread (Write, with m_ held).
    void ArmStandby(std::chrono::steady_clock::duration after);
    void Feed();
    void Gather(std::uint8_t* to, std::uint64_t bytes);
    WAVEHDR* TakeFinished();
    // In Write with m_ held: whether the writer may hand the block back itself (backends that
    // play on Write at no cost), and doing so (m_ is released while the callback runs).
    bool HandBackHere() const;
    void HandBackNow(std::unique_lock<std::mutex>& lock);
    // Sends WOM_DONE for each block of the chain, in order; m_ must not be held.
    void ReturnBlocks(WAVEHDR* done);
    // The frame count at which a queued block has been played.
    std::uint64_t EndFrame(const WAVEHDR* header) const;
    // Real-time backends: the queued block at whose end the played ones go back together.
    WAVEHDR* ReturnPoint() const;
    using Clock = std::chrono::steady_clock;
    BlockBatcher::Queue QueueNow() const;
    void Notify(UINT message, DWORD_PTR param);
    bool OnDeviceThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    const PcmFormat format_;
    const WAVEOUTPROC callback_;
    const DWORD_PTR instance_;
    const int wakeFd_;
    const int writerWakeFd_;
    const int standbyFd_;  // the thread's Standby deadline (a timerfd)
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::thread thread_;

    std::mutex m_;
    std::condition_variable returned_;
    // Guarded by m_. Offsets count bytes written since open or the last reset; a queued
    // header's `reserved` holds the offset just past its last byte.
    State state_;
    std::unique_ptr<WaveBackend> backend_;
    WAVEHDR* head_ = nullptr;  // queued, oldest first, chained by lpNext
    WAVEHDR* tail_ = nullptr;
    WAVEHDR* returning_ = nullptr;  // dropped by Reset, waiting for their WOM_DONE
    // Immediate backends: the backend's pacing of returned blocks, null for real-time ones.
    BlockBatcher* const batcher_;
    std::uint64_t deliveries_ = 0;  // chains of blocks handed back, by anyone
    int queuedBlocks_ = 0;
    int preparedBlocks_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t fed_ = 0;  // bytes handed to the backend
};

}  // namespace wave
