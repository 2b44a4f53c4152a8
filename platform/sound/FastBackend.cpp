// "fast": every frame counts as played the moment it is written, so a block written while the
// device runs comes straight back to the writer (benchmarks, long tests).
#include "sound/ImmediateBackend.h"

namespace wave {
namespace {

class FastBackend final : public ImmediateBackend {
public:
    bool HandsBackOnWrite() const override { return true; }
    bool WantsSamples() const override { return false; }

private:
    void Take(const std::uint8_t*, std::uint64_t) override {}
};

}  // namespace

BackendOpen OpenFastBackend(const PcmFormat&) { return {std::make_unique<FastBackend>(), MMSYSERR_NOERROR}; }

}  // namespace wave
