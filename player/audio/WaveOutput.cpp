#include "audio/WaveOutput.h"

#include <cassert>
#include <new>

#include "audio/PeakMeter.h"

namespace {

constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 100;

}  // namespace

WaveOutput::WaveOutput() = default;

WaveOutput::~WaveOutput() {
    // The engine closes the device at the end of every run; this only covers a forgotten one.
    Close();
}

bool WaveOutput::Open(LONG blockSize, LONG channels, LONG sampleRate, LONG bitsPerSample) {
    LockHold device(deviceLock_);
    if (device_.load() || headers_) {
        assert(!"WaveOutput::Open while open");
        return false;
    }
    // Values the format's 16-bit fields and its products can hold; the device checks the rest.
    if (waveOutGetNumDevs() == 0 || blockSize <= 0 || channels <= 0 || channels > 8 || sampleRate <= 0 ||
        sampleRate > 1000000 || bitsPerSample <= 0 || bitsPerSample > 32)
        return false;

    blockSize_ = blockSize;
    format_ = {};
    format_.wFormatTag = WAVE_FORMAT_PCM;
    format_.nChannels = static_cast<WORD>(channels);
    format_.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    format_.nAvgBytesPerSec = static_cast<DWORD>(channels * sampleRate * bitsPerSample / 8);
    format_.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    format_.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    format_.cbSize = 0;

    if (!OpenDevice() || !BuildBlocks()) {
        CloseLocked();
        return false;
    }
    levelLeft_ = 0;
    levelRight_ = 0;
    return true;
}

bool WaveOutput::OpenDevice() {
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        HWAVEOUT handle = nullptr;
        MMRESULT result = waveOutOpen(&handle, WAVE_MAPPER, &format_,
                                      reinterpret_cast<DWORD_PTR>(&DeviceCallback), 0, CALLBACK_FUNCTION);
        if (result == MMSYSERR_NOERROR) {
            device_ = handle;
            LockHold queue(queueLock_);
            bytesWritten_ = 0;
            return true;
        }
        if (result != MMSYSERR_ALLOCATED) return false;
        if (attempt < kOpenAttempts) Sleep(kOpenRetryMs);
    }
    return false;
}

bool WaveOutput::BuildBlocks() {
    if (headers_) return false;
    try {
        headers_ = std::make_unique<WAVEHDR[]>(kBlockCount);
        pcm_ = std::make_unique<BYTE[]>(static_cast<std::size_t>(kBlockCount) *
                                        static_cast<std::size_t>(blockSize_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    HWAVEOUT device = device_.load();
    for (LONG i = 0; i < kBlockCount; ++i) {
        WAVEHDR& h = headers_[i];
        h = {};
        h.lpData = reinterpret_cast<char*>(pcm_.get() + static_cast<std::size_t>(i) * blockSize_);
        h.dwBufferLength = static_cast<DWORD>(blockSize_);
        h.dwUser = reinterpret_cast<DWORD_PTR>(this);
        waveOutPrepareHeader(device, &h, sizeof h);
    }
    nextBlock_ = 0;
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!event) return false;
    HANDLE empty = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!empty) {
        CloseHandle(event);
        return false;
    }
    LockHold queue(queueLock_);
    queuedCount_ = 0;
    blockFree_.reset(event);
    allReturned_.reset(empty);
    return true;
}

void WaveOutput::Close() {
    LockHold device(deviceLock_);
    CloseLocked();
}

void WaveOutput::CloseLocked() {
    ResetLocked();
    if (HWAVEOUT device = device_.load()) {
        if (headers_)
            for (LONG i = 0; i < kBlockCount; ++i)
                waveOutUnprepareHeader(device, &headers_[i], sizeof(WAVEHDR));
        waveOutClose(device);
        device_ = nullptr;
    }
    headers_.reset();
    pcm_.reset();
    {
        LockHold queue(queueLock_);
        blockFree_.reset();
        allReturned_.reset();
    }
    nextBlock_ = 0;
}

WAVEHDR* WaveOutput::AcquireBlock() {
    HANDLE event = blockFree_.get();
    if (!event || !headers_) return nullptr;
    // With the ring full, wait inside a real-time device: the played blocks come back on this
    // thread, and the device's thread need not wake to hand them over.
    if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) {
        const HWAVEOUT device = device_.load();
        while (device && wave::WaitForReturn(device) == MMSYSERR_NOERROR &&
               WaitForSingleObject(event, 0) != WAIT_OBJECT_0) {
        }
        WaitForSingleObject(event, INFINITE);
    }
    return &headers_[nextBlock_.load()];
}

void WaveOutput::WriteBlock(WAVEHDR* header) {
    LockHold device(deviceLock_);
    HWAVEOUT handle = device_.load();
    if (!handle || !header) return;
    {
        // Counted before the write: the device may hand the block back before waveOutWrite
        // returns, and the queued count must not dip below zero meanwhile.
        LockHold queue(queueLock_);
        if (queuedCount_ == 0) ResetEvent(allReturned_.get());
        ++queuedCount_;
        if (queuedCount_ >= kBlockCount) ResetEvent(blockFree_.get());
        nextBlock_ = (nextBlock_.load() + 1) % kBlockCount;
        bytesWritten_ += header->dwBytesRecorded;
    }
    waveOutWrite(handle, header, sizeof(WAVEHDR));
}

void WaveOutput::SetPaused(bool pause) {
    LockHold device(deviceLock_);
    HWAVEOUT handle = device_.load();
    if (!handle) return;
    if (pause)
        waveOutPause(handle);
    else
        waveOutRestart(handle);
}

void WaveOutput::Reset() {
    LockHold device(deviceLock_);
    ResetLocked();
}

void WaveOutput::ResetLocked() {
    HWAVEOUT handle = device_.load();
    if (!handle) return;
    waveOutPause(handle);
    // Every queued block comes back through the callback before this returns.
    waveOutReset(handle);
    {
        LockHold queue(queueLock_);
        if (blockFree_) SetEvent(blockFree_.get());
        if (allReturned_) SetEvent(allReturned_.get());
        queuedCount_ = 0;
        bytesWritten_ = 0;
    }
    waveOutPause(handle);
    levelLeft_ = 0;
    levelRight_ = 0;
}

DWORD WaveOutput::PlayedSamples() {
    LockHold device(deviceLock_);
    HWAVEOUT handle = device_.load();
    if (!handle) return 0;
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    waveOutGetPosition(handle, &time, sizeof time);
    return time.u.sample;
}

bool WaveOutput::AllDone() {
    DWORD written;
    {
        LockHold queue(queueLock_);
        if (queuedCount_ == 0) return true;
        written = FramesIn(bytesWritten_);
    }
    return PlayedSamples() >= written;
}

DWORD WaveOutput::FramesIn(std::uint64_t bytes) const {
    // A frame split over two blocks counts once it is whole.
    return format_.nBlockAlign ? static_cast<DWORD>(bytes / format_.nBlockAlign) : 0;
}

DWORD WaveOutput::SamplesWritten() {
    LockHold queue(queueLock_);
    return FramesIn(bytesWritten_);
}

LONG WaveOutput::QueuedCount() {
    LockHold queue(queueLock_);
    return queuedCount_;
}

void WaveOutput::DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
    if (message != WOM_DONE || !param1) return;
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    if (auto* self = reinterpret_cast<WaveOutput*>(header->dwUser)) self->OnBlockDone(header);
}

void WaveOutput::OnBlockDone(WAVEHDR* header) {
    PeakLevels levels = MeasurePeakLevels(reinterpret_cast<const BYTE*>(header->lpData),
                                          header->dwBufferLength, format_.nChannels, format_.wBitsPerSample);
    levelLeft_.store(levels.left, std::memory_order_relaxed);
    levelRight_.store(levels.right, std::memory_order_relaxed);
    LockHold queue(queueLock_);
    // WriteBlock resets the event only when all blocks are queued; below that it is signalled
    // already, and setting it again would only cost the device thread a round through the
    // system's wait machinery for every block.
    if (queuedCount_ >= kBlockCount) SetEvent(blockFree_.get());
    if (--queuedCount_ == 0) SetEvent(allReturned_.get());
}
