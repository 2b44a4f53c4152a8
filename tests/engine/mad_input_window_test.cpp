// What libmad may read of the MP3 decoder's input: nothing past the bytes the decoder is given,
// however damaged the frames. The input is a fuzz find whose Layer I frames made libmad read
// past the end of its buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineMedia.h"
#include "decoders/Mp3Decoder.h"
#include "decoders/Mp3PcmConversion.h"
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

// Runs the frame loop over input the way the engine does (a frame start at every call, a byte
// skipped on errors), handing each call its bytes in a buffer of exactly that size followed by
// `after` bytes of tail, and records every call.
std::vector<std::string> RunFrames(const Bytes& input, std::size_t after, std::uint8_t tail) {
    // The PCM conversion carries its residuals from call to call: each run starts them at zero
    // and leaves them as it found them.
    std::int32_t* residuals = Mp3Residuals();
    const std::int32_t saved[2] = {residuals[0], residuals[1]};
    residuals[0] = residuals[1] = 0;
    std::vector<std::string> calls;
    Mp3Decoder decoder;
    decoder.Open();
    std::vector<std::uint8_t> out(4608);
    for (std::size_t p = 0; p + 4 <= input.size();) {
        if (!IsPlausibleFrameStart(input.data() + p)) {
            ++p;
            continue;
        }
        const std::size_t length = input.size() - p;
        std::vector<std::uint8_t> buffer(input.begin() + static_cast<std::ptrdiff_t>(p), input.end());
        buffer.resize(length + after, tail);
        std::uint32_t produced = 0, consumed = 0;
        const Mp3DecodeResult r =
            decoder.DecodeFrame(buffer.data(), static_cast<std::uint32_t>(length), out.data(),
                                static_cast<std::uint32_t>(out.size()), &produced, &consumed, 16);
        calls.push_back(std::to_string(p) + ": " + std::to_string(r) + " " + std::to_string(consumed) + " " +
                        std::string(out.begin(), out.begin() + produced));
        if (r == Mp3FatalError) decoder.Reset();
        p += r == Mp3Ok ? consumed : 1;
    }
    residuals[0] = saved[0];
    residuals[1] = saved[1];
    return calls;
}

TEST(MadInputWindow, LibmadReadsNothingPastTheGivenBytes) {
    const auto file = std::filesystem::path(TOVREL_TEST_DATA) / "regressions" / "mp3-layer1-overread.bin";
    Bytes input = ReadFile(file);
    ASSERT_GT(input.size(), 300u);
    input.erase(input.begin());         // the fuzz target's output-space byte
    input.resize(input.size() + 8, 0);  // libmad's guard, as the engine gives it at the end
    // Exactly sized buffers: AddressSanitizer builds see any read past them.
    const std::vector<std::string> exact = RunFrames(input, 0, 0);
    EXPECT_GT(exact.size(), 3u);
    // Whatever lies behind the given bytes changes nothing.
    EXPECT_TRUE(RunFrames(input, 8192, 0xFF) == exact);
    EXPECT_TRUE(RunFrames(input, 8192, 0x00) == exact);
}

}  // namespace
