// "null": plays silently at the real rate. It takes every frame at once (an endless buffer)
// and a monotonic clock plays them: positions, returned blocks and timing behave as on a
// sound card, paused time and time without data excluded.
#include <chrono>

#include "sound/WaveBackend.h"

namespace wave {
namespace {

using Clock = std::chrono::steady_clock;

class NullBackend final : public WaveBackend {
public:
    explicit NullBackend(unsigned rate) : rate_(rate), anchor_(Clock::now()) {}

    bool WantsSamples() const override { return false; }
    std::uint64_t Writable() override { return UINT64_MAX / 2 - written_; }

    std::uint64_t Write(const std::uint8_t*, std::uint64_t frames) override {
        // Time spent without data is not playing time: settle the clock first.
        Advance();
        written_ += frames;
        return frames;
    }

    std::uint64_t Played() override {
        Advance();
        return played_;
    }

    void SetRunning(bool running) override {
        Advance();
        running_ = running;
        anchor_ = Clock::now();
        playedAtAnchor_ = played_;
    }

    void Drop() override {
        written_ = played_ = playedAtAnchor_ = 0;
        anchor_ = Clock::now();
    }

    int WaitHintMs(std::uint64_t target) override {
        Advance();
        if (!running_ || played_ >= written_) return played_ >= target ? 0 : -1;
        if (target > written_) target = written_;
        if (target <= played_) return 0;
        std::uint64_t ms = ((target - played_) * 1000 + rate_ - 1) / rate_;
        return ms > 60000 ? 60000 : static_cast<int>(ms);
    }

private:
    void Advance() {
        auto now = Clock::now();
        if (!running_) return;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchor_).count();
        std::uint64_t p = playedAtAnchor_ + static_cast<std::uint64_t>(ns) * rate_ / 1000000000u;
        if (p >= written_) {
            // Ran dry: the clock stops here and starts again with the next data.
            played_ = playedAtAnchor_ = written_;
            anchor_ = now;
        } else {
            played_ = p;
        }
    }

    std::uint64_t rate_;
    bool running_ = true;
    Clock::time_point anchor_;
    std::uint64_t playedAtAnchor_ = 0;
    std::uint64_t played_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace

BackendOpen OpenNullBackend(const PcmFormat& format) {
    return {std::make_unique<NullBackend>(format.rate), MMSYSERR_NOERROR};
}

}  // namespace wave
