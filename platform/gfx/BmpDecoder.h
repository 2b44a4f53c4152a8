// Device-independent bitmap files, parsed by hand so that odd or hostile files are checked
// field by field before any pixel is touched. Internal to platform/gfx.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace gfx::internal {

// Largest file read (bytes): far beyond any skin, small enough to refuse junk quickly.
constexpr std::size_t kMaxBmpFileBytes = 64u << 20;

// Decodes a whole BMP file: 1, 2, 4, 8 bpp with a colour table, 16 bpp (555 or bit fields),
// 24 and 32 bpp (BGR(X) or bit fields), RLE8 and RLE4; bottom-up or top-down. Returns an RGB32
// image, or a null image with the reason in error.
QImage DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

}  // namespace gfx::internal
