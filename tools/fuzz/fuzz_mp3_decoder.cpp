// The MP3 decoder fed arbitrary bytes the way the engine's frame loop feeds it: from a frame
// start, with output space chosen by the input, skipping a byte on errors; after some frames it
// jumps to an offset taken from the input and plays on, as after a seek. Results must keep
// their promises (nothing consumed or produced but on success, never beyond the buffers).
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoders/Mp3Decoder.h"
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // First byte: output space (in 64-byte steps, up to a stereo MPEG-1 frame and a bit more).
    const std::uint32_t capacity = std::uint32_t{data[0]} * 20;
    // Last two bytes: after how many frames the seek comes, and where it lands.
    const int seekAfter = data[size - 2] % 16;
    const std::uint32_t seekFraction = data[size - 1];
    // The input, plus libmad's guard at the end as the tool's last pass gives it.
    std::vector<std::uint8_t> input(data + 1, data + size);
    input.resize(input.size() + 8, 0);
    std::vector<std::uint8_t> output(capacity + 64, 0xA5);

    Mp3Decoder decoder;
    decoder.Open();
    Check(decoder.IsOpen());
    std::size_t p = 0;
    int steps = 0;
    int frames = 0;
    while (p + 4 <= input.size() && steps++ < 4096) {
        if (!IsPlausibleFrameStart(input.data() + p)) {
            ++p;
            continue;
        }
        std::uint32_t produced = 99, consumed = 99;
        const auto length = static_cast<std::uint32_t>(input.size() - p);
        const Mp3DecodeResult r =
            decoder.DecodeFrame(input.data() + p, length, output.data(), capacity, &produced, &consumed, 16);
        if (r != Mp3Ok) Check(produced == 0 && consumed == 0);
        switch (r) {
            case Mp3Ok:
                Check(produced <= capacity && consumed > 0 && consumed <= length);
                p += consumed;
                if (++frames == seekAfter) p = input.size() * seekFraction / 256;
                break;
            case Mp3NeedMoreData:
                p = input.size();
                break;
            case Mp3OutputTooSmall:
            case Mp3RecoverableError:
                ++p;
                break;
            case Mp3FatalError:
                decoder.Reset();
                ++p;
                break;
        }
    }
    for (std::size_t i = capacity; i < output.size(); ++i) Check(output[i] == 0xA5);
    return 0;
}
