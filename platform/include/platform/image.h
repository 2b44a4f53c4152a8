// Decoded images as plain pixel buffers, and the BMP file decoder, with no drawing attached:
// gfx wraps a decoded image into a bitmap; tools and fuzz targets use the decoder alone.
//
// Pure and thread-safe; nothing throws (running out of memory is reported as a failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace image {

// Size limits of every image and bitmap: 16384 pixels a side, 2^24 pixels in all.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 1LL << 24;
bool SizeAllowed(long long width, long long height);

// Largest BMP file read (bytes): far beyond any skin, small enough to refuse junk quickly.
constexpr std::size_t kMaxBmpFileBytes = 64u << 20;

// 32-bit pixels 0xFFRRGGBB, rows top to bottom with no padding between them. An empty image
// (width or height 0) holds no pixels.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;  // width * height

    bool empty() const { return data.empty(); }
    std::uint32_t* Row(int y) { return data.data() + std::size_t(y) * std::size_t(width); }
    const std::uint32_t* Row(int y) const { return data.data() + std::size_t(y) * std::size_t(width); }
};

// Decodes a whole BMP file: 1, 2, 4, 8 bpp with a colour table, 16 bpp (555 or bit fields),
// 24 and 32 bpp (BGR(X) or bit fields), RLE8 and RLE4; bottom-up or top-down. Every header
// field is checked against the file's size before a pixel is read. Returns the image, or an
// empty one with the reason in error.
Pixels DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

}  // namespace image
