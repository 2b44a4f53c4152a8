// "fast": every frame counts as played the moment it is written, so a block written while the
// device runs comes straight back to the writer (benchmarks, long tests).
#include "sound/WaveBackend.h"

namespace wave {
namespace {

class FastBackend final : public WaveBackend {
public:
    BlockBatcher* Batcher() override { return &batcher_; }
    bool HandsBackOnWrite() const override { return true; }
    bool WantsSamples() const override { return false; }
    std::uint64_t Writable() override { return UINT64_MAX / 2 - written_; }
    std::uint64_t Write(const std::uint8_t*, std::uint64_t frames) override {
        written_ += frames;
        return frames;
    }
    std::uint64_t Played() override { return written_; }
    void SetRunning(bool) override {}
    void Drop() override { written_ = 0; }
    int WaitHintMs(std::uint64_t target) override { return target <= written_ ? 0 : -1; }

private:
    BlockBatcher batcher_;
    std::uint64_t written_ = 0;
};

}  // namespace

BackendOpen OpenFastBackend(const PcmFormat&) { return {std::make_unique<FastBackend>(), MMSYSERR_NOERROR}; }

}  // namespace wave
