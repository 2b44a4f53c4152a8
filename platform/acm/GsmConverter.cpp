// GSM 6.10 in the WAV49 packing (format tag 0x0031): 65-byte blocks holding two 260-bit frames,
// 320 samples, mono. libgsm does the decoding; its WAV49 mode reads the packed pair.
#include <gsm.h>

#include "acm/Converter.h"
#include "platform/acm.h"

namespace acm {
namespace {

constexpr int kBlockBytes = 65;
constexpr int kFramesPerBlock = 320;  // two GSM frames of 160 samples
constexpr int kFirstHalfBytes = 33;   // the second frame starts in the 33rd byte's upper nibble

struct GsmFree {
    void operator()(gsm_state* g) const { gsm_destroy(g); }
};
using GsmHandle = std::unique_ptr<gsm_state, GsmFree>;

GsmHandle NewDecoder() {
    GsmHandle g(gsm_create());
    if (g) {
        int on = 1;
        gsm_option(g.get(), GSM_OPT_WAV49, &on);
    }
    return g;
}

class GsmConverter final : public Converter {
public:
    explicit GsmConverter(GsmHandle decoder)
        : Converter(kBlockBytes, kFramesPerBlock, 2), decoder_(std::move(decoder)) {}

    int Decode(const std::uint8_t* in, int bytes, std::uint8_t* out) override {
        // A block cut short holds no whole pair; like other decoders of these files, drop it.
        if (bytes < kBlockBytes) return 0;
        // The packing alternates between the two halves of a block: start each block on the first.
        int first = 0;
        gsm_option(decoder_.get(), GSM_OPT_FRAME_INDEX, &first);
        gsm_byte block[kBlockBytes];
        for (int i = 0; i < kBlockBytes; ++i) block[i] = in[i];
        gsm_signal samples[kFramesPerBlock];
        gsm_decode(decoder_.get(), block, samples);
        gsm_decode(decoder_.get(), block + kFirstHalfBytes, samples + kFramesPerBlock / 2);
        for (int i = 0; i < kFramesPerBlock; ++i) StoreI16(out + 2 * i, samples[i]);
        return kFramesPerBlock;
    }

    // The decoder carries its filter history from frame to frame; a jump starts it anew.
    void Reset() override {
        if (GsmHandle fresh = NewDecoder()) decoder_ = std::move(fresh);
    }

private:
    GsmHandle decoder_;
};

}  // namespace

std::unique_ptr<Converter> MakeGsmConverter(const WAVEFORMATEX& src) {
    if (src.nChannels != 1 || src.nBlockAlign != kBlockBytes) return nullptr;
    if (src.cbSize >= 2 && ReadU16(Extra(src)) != kFramesPerBlock) return nullptr;
    GsmHandle decoder = NewDecoder();
    if (!decoder) return nullptr;
    return std::make_unique<GsmConverter>(std::move(decoder));
}

}  // namespace acm
