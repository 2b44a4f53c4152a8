// The BMP decoder on arbitrary bytes: an image comes back or a refusal with its reason, and a
// returned image is within the size limits, holds exactly width x height opaque pixels, and
// comes only from a file within the file limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const image::Pixels pixels = image::DecodeBmp(data, size, &error);
    if (pixels.empty()) {
        fuzz::Check(!error.empty());
        fuzz::Check(pixels.width == 0 && pixels.height == 0);
        return 0;
    }
    fuzz::Check(error.empty());
    fuzz::Check(size <= image::kMaxBmpFileBytes);
    fuzz::Check(pixels.width > 0 && pixels.height > 0);
    fuzz::Check(pixels.width <= image::kMaxSide && pixels.height <= image::kMaxSide);
    fuzz::Check(static_cast<long long>(pixels.width) * pixels.height <= image::kMaxPixels);
    fuzz::Check(pixels.data.size() == std::size_t(pixels.width) * std::size_t(pixels.height));
    for (const std::uint32_t p : pixels.data) {
        fuzz::Check((p >> 24) == 0xFF);
    }
    return 0;
}
