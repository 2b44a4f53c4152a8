// What the immediate backends ("fast", "file:") share: every frame fed counts as played the
// moment it is taken, there is no clock and nothing to pause, and the device paces the return
// of their blocks with a batcher. A backend adds only what it does with the frames it takes.
#pragma once

#include <cstdint>

#include "sound/WaveBackend.h"

namespace wave {

class ImmediateBackend : public WaveBackend {
public:
    BlockBatcher* Batcher() final { return &batcher_; }
    std::uint64_t Writable() final { return UINT64_MAX / 2 - played_; }
    std::uint64_t Write(const std::uint8_t* data, std::uint64_t frames) final {
        Take(data, frames);
        played_ += frames;
        return frames;
    }
    std::uint64_t Played() final { return played_; }
    void SetRunning(bool) final {}
    void Drop() final { played_ = 0; }
    // Nothing more will be played until more is written.
    int WaitHintMs(std::uint64_t target) final { return target <= played_ ? 0 : -1; }

protected:
    // The frames being played (data is null unless WantsSamples()). Played whatever happens
    // here: the device must not stall because, say, a capture failed.
    virtual void Take(const std::uint8_t* data, std::uint64_t frames) = 0;

private:
    BlockBatcher batcher_;
    std::uint64_t played_ = 0;
};

}  // namespace wave
