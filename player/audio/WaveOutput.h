// The wave output device with its ring of 8 PCM blocks and its level meter.
//
// Threads (see README.md):
//   playback thread: Open, Close, AcquireBlock, WriteBlock, Reset (flush), SetPaused (start),
//                    AllDone, QueuedCount, LevelLeft/LevelRight;
//   any other thread: Reset (stop, seek), SetPaused (user pause), PlayedSamples, DeviceHandle;
//   device thread:   the completion callback (frees blocks, measures levels); on the "fast"
//                    backend also the playback thread, inside WriteBlock, and on the
//                    real-time ones inside AcquireBlock.
// Lock order: deviceLock_ before queueLock_; the callback takes queueLock_ only. Never call
// Reset or Close while holding queueLock_ (they wait for the callback to hand blocks back).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/wave.h"

class WaveOutput {
public:
    static constexpr LONG kBlockCount = 8;
    static constexpr LONG kDefaultBlockSize = 16384;

    WaveOutput();
    ~WaveOutput();
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    LONG BlockCount() const { return kBlockCount; }
    LONG BlockSize() const { return blockSize_; }

    // Opens the device for linear PCM and prepares the ring. Afterwards the device runs with
    // nothing queued. Retries every 100 ms, 10 attempts in all, while the device is in use.
    // False (and closed) on failure, and at once if the device is already open.
    bool Open(LONG blockSize, LONG channels, LONG sampleRate, LONG bitsPerSample);
    // Stops the device, returns and releases every block, closes the device. Safe when closed.
    void Close();

    // Waits, without a time limit, until fewer than 8 blocks are queued, and returns the next
    // block of the ring, to fill in place. Takes no lock; on a real-time device it waits inside
    // the device, which hands the played blocks back on this thread. Null while closed.
    // Playback thread.
    WAVEHDR* AcquireBlock();
    // Queues a block from AcquireBlock; dwBufferLength and dwBytesRecorded say how many bytes
    // are valid. The block must not be touched afterwards. Playback thread.
    void WriteBlock(WAVEHDR* header);

    void SetPaused(bool pause);
    // Returns every queued block, zeroes the counters and levels and leaves the device paused,
    // ready for new blocks. Wakes a thread waiting in AcquireBlock. Nothing while closed.
    void Reset();

    // Sample frames played since open or the last Reset (the device's clock); 0 while closed.
    DWORD PlayedSamples();
    // True when nothing is queued or the device has played every frame written.
    bool AllDone();
    // Signalled while no block is queued (every one came back, or a Reset): what a thread that
    // waits for the end of what it wrote waits on. Valid from Open to Close.
    HANDLE AllReturnedEvent() const { return allReturned_.get(); }
    // The open device (for waveOutSetVolume), or null. Any thread.
    HWAVEOUT DeviceHandle() const { return device_.load(); }

    // Peak levels in percent of the block that finished playing last.
    LONG LevelLeft() const { return levelLeft_.load(std::memory_order_relaxed); }
    LONG LevelRight() const { return levelRight_.load(std::memory_order_relaxed); }
    // Blocks handed to the device and not yet returned.
    LONG QueuedCount();
    // Sample frames handed to the device since Open or the last Reset.
    DWORD SamplesWritten();

private:
    static void DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                               DWORD_PTR param2);
    void OnBlockDone(WAVEHDR* header);
    bool OpenDevice();
    bool BuildBlocks();
    void CloseLocked();
    void ResetLocked();
    DWORD FramesIn(std::uint64_t bytes) const;

    // Written by the callback, read without a lock.
    std::atomic<LONG> levelLeft_{0};
    std::atomic<LONG> levelRight_{0};
    // Set and cleared under deviceLock_; read anywhere.
    std::atomic<HWAVEOUT> device_{nullptr};
    // Guarded by queueLock_ (the events' states; the handles live from Open to Close).
    UniqueHandle blockFree_;
    UniqueHandle allReturned_;
    // Created, prepared and freed under deviceLock_ by Open and Close.
    std::unique_ptr<WAVEHDR[]> headers_;
    LONG queuedCount_ = 0;            // queueLock_
    std::atomic<LONG> nextBlock_{0};  // advanced by WriteBlock, read by AcquireBlock
    std::unique_ptr<BYTE[]> pcm_;
    LONG blockSize_ = kDefaultBlockSize;
    // Bytes rather than frames: a short last block may end inside a frame.
    std::uint64_t bytesWritten_ = 0;  // queueLock_
    Lock queueLock_;
    Lock deviceLock_;  // re-entrant: Close runs Reset inside it
    WAVEFORMATEX format_{};
};
