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
    std::uint64_t PlayedFrames();
    // WAVERR_STILLPLAYING while blocks are queued; otherwise stops the thread (after WOM_CLOSE).
    MMRESULT Close();

private:
    void Run();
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
    void Wake();
    // With m_ held: whether the caller must Wake() after releasing m_.
    bool NeedsWakeLocked();
    void Notify(UINT message, DWORD_PTR param);
    bool OnDeviceThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    const PcmFormat format_;
    const WAVEOUTPROC callback_;
    const DWORD_PTR instance_;
    const int wakeFd_;
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::thread thread_;

    std::mutex m_;
    std::condition_variable returned_;
    // Guarded by m_. Offsets count bytes written since open or the last reset; a queued
    // header's `reserved` holds the offset just past its last byte.
    std::unique_ptr<WaveBackend> backend_;
    WAVEHDR* head_ = nullptr;  // queued, oldest first, chained by lpNext
    WAVEHDR* tail_ = nullptr;
    WAVEHDR* returning_ = nullptr;  // dropped by Reset, waiting for their WOM_DONE
    bool delivering_ = false;       // the thread is running callbacks
    bool handingBack_ = false;      // a writer is running callbacks (HandBackNow)
    bool opened_ = false;           // WOM_OPEN has been sent
    bool paused_ = false;
    bool closing_ = false;
    bool sleeping_ = false;     // the thread is in poll() or about to be
    bool wakePending_ = false;  // a wake-up is on its way; further ones are not needed
    // While sleeping_: a timeout is set for a queued block to finish, and the backend's
    // descriptors are in the poll set (it has data it could not take yet).
    bool dueForBlock_ = false;
    bool watchingBackend_ = false;
    // Immediate backends: the backend's pacing of returned blocks, null for real-time ones.
    BlockBatcher* const batcher_;
    int queuedBlocks_ = 0;
    int preparedBlocks_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t fed_ = 0;  // bytes handed to the backend
};

}  // namespace wave
