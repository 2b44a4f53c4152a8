// Writes BMP files of every layout the loader reads, from a function giving each pixel, so
// tests can make exactly the file a case needs. Test support only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ByteFiles.h"

namespace bmptest {

struct Format {
    int bpp = 24;
    bool topDown = false;
    bool coreHeader = false;        // the 12-byte header with 3-byte colour table entries
    std::uint32_t compression = 0;  // 0 plain, 3 bit fields (16/32 bpp)
    std::uint32_t masks[3] = {};    // red, green, blue for bit fields
    int paletteSize = 0;            // indexed: entries written (colours used)
};

// pixel(x, y) is the colour index (indexed formats) or the raw value written (16 and 32 bpp)
// or 0x00RRGGBB (24 bpp), for the top row y = 0.
using PixelFn = std::function<std::uint32_t(int x, int y)>;

using testsupport::PutLe16;
using testsupport::PutLe32;

// palette entries are 0x00RRGGBB.
inline std::vector<std::uint8_t> Write(const Format& f, int width, int height, const PixelFn& pixel,
                                       const std::vector<std::uint32_t>& palette = {}) {
    std::vector<std::uint8_t> b;
    const int headerSize = f.coreHeader ? 12 : 40;
    const int maskBytes = (!f.coreHeader && f.compression == 3) ? 12 : 0;
    const int entry = f.coreHeader ? 3 : 4;
    const int paletteBytes = int(palette.size()) * entry;
    const std::uint32_t offBits = 14 + headerSize + maskBytes + paletteBytes;
    const int stride = ((width * f.bpp + 31) / 32) * 4;
    b.push_back('B');
    b.push_back('M');
    PutLe32(b, offBits + stride * height);
    PutLe32(b, 0);
    PutLe32(b, offBits);
    PutLe32(b, headerSize);
    if (f.coreHeader) {
        PutLe16(b, width);
        PutLe16(b, height);
        PutLe16(b, 1);
        PutLe16(b, f.bpp);
    } else {
        PutLe32(b, width);
        PutLe32(b, f.topDown ? std::uint32_t(-height) : std::uint32_t(height));
        PutLe16(b, 1);
        PutLe16(b, f.bpp);
        PutLe32(b, f.compression);
        PutLe32(b, stride * height);
        PutLe32(b, 2835);
        PutLe32(b, 2835);
        PutLe32(b, f.paletteSize);
        PutLe32(b, 0);
    }
    for (int i = 0; i < maskBytes / 4; ++i) {
        PutLe32(b, f.masks[i]);
    }
    for (std::uint32_t c : palette) {
        b.push_back(std::uint8_t(c));
        b.push_back(std::uint8_t(c >> 8));
        b.push_back(std::uint8_t(c >> 16));
        if (entry == 4) {
            b.push_back(0);
        }
    }
    for (int row = 0; row < height; ++row) {
        const int y = f.topDown ? row : height - 1 - row;
        std::vector<std::uint8_t> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            switch (f.bpp) {
                case 1:
                case 2:
                case 4:
                case 8: {
                    const int bit = x * f.bpp;
                    line[bit / 8] |= std::uint8_t(v << (8 - f.bpp - bit % 8));
                    break;
                }
                case 16:
                    line[2 * x] = std::uint8_t(v);
                    line[2 * x + 1] = std::uint8_t(v >> 8);
                    break;
                case 24:
                    line[3 * x] = std::uint8_t(v);
                    line[3 * x + 1] = std::uint8_t(v >> 8);
                    line[3 * x + 2] = std::uint8_t(v >> 16);
                    break;
                case 32:
                    for (int k = 0; k < 4; ++k) {
                        line[4 * x + k] = std::uint8_t(v >> (8 * k));
                    }
                    break;
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// A plain 24-bit bottom-up file of 0x00RRGGBB pixels.
inline std::vector<std::uint8_t> Write24(int width, int height, const PixelFn& rgb) {
    return Write(Format{}, width, height, rgb);
}

}  // namespace bmptest
