// What a sound backend provides to the wave output device (WaveDevice). One backend object
// serves one open device.
//
// Threads: the device serialises every call with its own mutex, so a backend needs no locking
// of its own; the calls come from the device thread and from callers of the waveOut API. No
// call may block for long (the device thread waits in poll(), outside the mutex).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <poll.h>

#include "platform/wave.h"
#include "sound/BlockBatcher.h"

namespace wave {

struct PcmFormat {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    unsigned FrameBytes() const { return channels * bits / 8; }
};

class WaveBackend {
public:
    virtual ~WaveBackend() = default;

    // Backends whose written frames count as played at once ("fast", "file") pace the return
    // of blocks with a batcher of their own, which the device consults; null for backends that
    // play in real time.
    virtual BlockBatcher* Batcher() { return nullptr; }
    // True for a backend whose Write costs nothing and never waits ("fast"): a block written
    // while the device runs is played and handed back by the writer itself, inside waveOutWrite.
    // A backend with real work behind Write (a file to write) leaves that to the device thread.
    virtual bool HandsBackOnWrite() const { return false; }
    // False: Write gets frame counts only (data is null) and no samples are prepared for it.
    virtual bool WantsSamples() const = 0;
    // Frames that Write accepts now without blocking.
    virtual std::uint64_t Writable() = 0;
    // Takes up to `frames` whole frames; returns how many it took.
    virtual std::uint64_t Write(const std::uint8_t* data, std::uint64_t frames) = 0;
    // Frames played since open or the last Drop: never ahead of the sound, never decreasing,
    // never more than were written.
    virtual std::uint64_t Played() = 0;
    // Pauses or resumes the sound and the clock.
    virtual void SetRunning(bool running) = 0;
    // Discards what is not played yet; Played() starts again at 0.
    virtual void Drop() = 0;
    // Called when every whole frame queued at the device has been written: a backend that
    // waits for a fill level before it starts must start now.
    virtual void NoMoreData() {}
    // How long the device thread may sleep before Played() can reach `target` frames (-1: no
    // progress expected until something else happens).
    virtual int WaitHintMs(std::uint64_t target) = 0;
    // Descriptors that become ready when Writable() grows; the device polls them only while it
    // has data to write. After poll, AfterPoll gets them back with their revents.
    virtual int PollDescriptors(pollfd* fds, int capacity) {
        (void)fds;
        (void)capacity;
        return 0;
    }
    virtual void AfterPoll(pollfd* fds, int count) {
        (void)fds;
        (void)count;
    }
};

// Result of making a backend: the object, or the reason (MMSYSERR_ALLOCATED when the sound
// card is held by another program).
struct BackendOpen {
    std::unique_ptr<WaveBackend> backend;
    MMRESULT result = MMSYSERR_NOERROR;
};

BackendOpen OpenNullBackend(const PcmFormat& format);
BackendOpen OpenFastBackend(const PcmFormat& format);
BackendOpen OpenFileBackend(const PcmFormat& format, const std::string& path);
// The next "file:" open starts a new capture (truncating its file) instead of continuing one.
void ForgetFileCapture();
BackendOpen OpenAlsaBackend(const PcmFormat& format, const std::string& deviceName);

}  // namespace wave
