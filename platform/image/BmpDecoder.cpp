// The BMP decoder: headers checked field by field against the file size, then the rows or
// the run-length stream decoded into a plain pixel buffer.
#include <bit>
#include <new>
#include <vector>

#include "platform/image.h"

namespace image {
namespace {

// Compression codes as stored in the header's compression field.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// Bounds-checked little-endian reads: every access is tested against the file's size first.
class Bytes {
public:
    Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    // Written as length <= n - offset, after offset <= n, so a huge offset or length cannot wrap
    // around.
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= n_ && length <= n_ - offset;
    }
    std::uint8_t U8(std::size_t o) const { return d_[o]; }
    // No bounds check of its own: callers test Has first.
    std::uint16_t U16(std::size_t o) const { return std::uint16_t(d_[o] | (d_[o + 1] << 8)); }
    std::uint32_t U32(std::size_t o) const {
        return std::uint32_t(d_[o]) | (std::uint32_t(d_[o + 1]) << 8) | (std::uint32_t(d_[o + 2]) << 16) |
               (std::uint32_t(d_[o + 3]) << 24);
    }
    std::int32_t I32(std::size_t o) const { return static_cast<std::int32_t>(U32(o)); }
    const std::uint8_t* At(std::size_t o) const { return d_ + o; }
    std::size_t Size() const { return n_; }

private:
    const std::uint8_t* d_;
    std::size_t n_;
};

// One colour channel described by a bit mask (16 and 32 bpp, bit fields).
struct Channel {
    // For example, mask 0x03E0 gives shift 5 and max 31.
    explicit Channel(std::uint32_t m) : mask(m) {
        shift = m == 0 ? 0 : std::countr_zero(m);
        max = m == 0 ? 0 : (m >> shift);
    }
    std::uint32_t Extract(std::uint32_t v) const {
        if (max == 0) {
            return 0;
        }
        std::uint64_t c = (v & mask) >> shift;
        // Scales the field to 0..255 with rounding. For example, a 5-bit value of 16 gives (16*255
        // + 15) / 31 = 132.
        return std::uint32_t((c * 255 + max / 2) / max) & 0xFF;
    }
    std::uint32_t mask;
    int shift;
    std::uint64_t max;
};

struct Header {
    int width = 0;
    int height = 0;  // rows, always positive
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t masks[3] = {};
    std::vector<std::uint32_t> palette;
    std::size_t pixelOffset = 0;
};

bool Fail(std::string* error, const char* why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

bool ParseHeader(const Bytes& b, Header& h, std::string* error) {
    // 26 bytes are enough for the 14-byte file header plus the smallest (12-byte core) info
    // header.
    if (!b.Has(0, 26) || b.U8(0) != 'B' || b.U8(1) != 'M') {
        return Fail(error, "not a BMP file");
    }
    const std::uint32_t offBits = b.U32(10);
    const std::uint32_t headerSize = b.U32(14);
    // A core header is 12 bytes; every other size allowed here uses the longer layout with 32-bit
    // dimensions.
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124) {
        return Fail(error, "unknown bitmap header");
    }
    if (!b.Has(14, headerSize)) {
        return Fail(error, "truncated header");
    }
    std::int64_t width, height;
    std::uint32_t colorsUsed = 0;
    if (core) {
        // Core headers hold unsigned 16-bit sizes and no compression or colour-count fields.
        width = b.U16(18);
        height = b.U16(20);
        h.bpp = b.U16(24);
    } else {
        width = b.I32(18);
        height = b.I32(22);
        h.bpp = b.U16(28);
        h.compression = b.U32(30);
        colorsUsed = b.U32(46);
    }
    // A negative height marks rows stored top-down; it is stored as its magnitude.
    h.topDown = height < 0;
    if (height < 0) {
        height = -height;
    }
    if (width <= 0 || height <= 0) {
        return Fail(error, "empty bitmap");
    }
    // Width and height are positive here, so SizeAllowed only has to apply the limits.
    if (!SizeAllowed(width, height)) {
        return Fail(error, "bitmap too large");
    }
    h.width = int(width);
    h.height = int(height);

    switch (h.bpp) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return Fail(error, "unsupported bits per pixel");
    }
    switch (h.compression) {
        case BI_RGB:
            break;
        case BI_RLE8:
            // Run-length streams are refused for top-down bitmaps and for any depth but their own.
            if (h.bpp != 8 || h.topDown) {
                return Fail(error, "bad RLE8 bitmap");
            }
            break;
        case BI_RLE4:
            if (h.bpp != 4 || h.topDown) {
                return Fail(error, "bad RLE4 bitmap");
            }
            break;
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS:
            // Bit fields are taken only at 16 and 32 bpp, and never with a 64-byte header.
            if ((h.bpp != 16 && h.bpp != 32) || headerSize == 64) {
                return Fail(error, "bad bit-field bitmap");
            }
            break;
        default:
            return Fail(error, "unsupported compression");
    }

    std::size_t tableOffset = 14 + headerSize;
    if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
        // Version 2 headers and later hold the masks; the plain header is followed by them.
        const std::size_t at = headerSize >= 52 ? 54 : tableOffset;
        if (!b.Has(at, 12)) {
            return Fail(error, "truncated bit masks");
        }
        for (int i = 0; i < 3; ++i) {
            h.masks[i] = b.U32(at + 4 * i);
        }
        if (headerSize == 40) {
            tableOffset += h.compression == BI_ALPHABITFIELDS ? 16 : 12;
        }
    } else if (h.bpp == 16) {
        // Without bit fields, 16 bpp is 5-5-5 and 32 bpp is 8-8-8; the top byte is ignored.
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bpp == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }

    if (h.bpp <= 8) {
        // Core palettes have 3-byte entries; the others have 4, in blue, green, red order with a
        // reserved byte.
        const std::size_t entry = core ? 3 : 4;
        const std::size_t most = std::size_t(1) << h.bpp;
        // A colour count of 0, or one above 2^bpp, means the full table.
        std::size_t count = (colorsUsed == 0 || colorsUsed > most) ? most : colorsUsed;
        // A short table is read as far as the file goes; missing entries are black.
        h.palette.assign(most, 0xFF000000u);
        for (std::size_t i = 0; i < count && b.Has(tableOffset + i * entry, entry); ++i) {
            const std::size_t o = tableOffset + i * entry;
            h.palette[i] = 0xFF000000u | (std::uint32_t(b.U8(o + 2)) << 16) |
                           (std::uint32_t(b.U8(o + 1)) << 8) | b.U8(o);
        }
    }
    // The pixels must start after the headers and have at least one byte in the file.
    if (offBits < 14 + headerSize || !b.Has(offBits, 1)) {
        return Fail(error, "pixel data outside the file");
    }
    h.pixelOffset = offBits;
    return true;
}

bool IsRle(const Header& h) { return h.compression == BI_RLE8 || h.compression == BI_RLE4; }

// Rows are padded to 4 bytes. For example, width 3 at 24 bpp is 72 bits, giving (72+31)/32 = 3
// words, or 12 bytes.
std::uint64_t Stride(const Header& h) { return ((std::uint64_t(h.width) * h.bpp + 31) / 32) * 4; }

// Plain rows must all be in the file (the last one without its padding), which is known
// before any pixel buffer is made: a huge header over a short file costs nothing.
bool RowsInFile(const Bytes& b, const Header& h) {
    // Only the bytes of the last row's pixels are required. For width 3 at 24 bpp that is 9 bytes,
    // so the check needs 12*(height-1) + 9 bytes.
    const std::uint64_t lastRow = (std::uint64_t(h.width) * h.bpp + 7) / 8;
    return b.Has(h.pixelOffset, Stride(h) * (h.height - 1) + lastRow);
}

void DecodeRows(const Bytes& b, const Header& h, Pixels& image) {
    const std::uint64_t stride = Stride(h);
    const Channel r(h.masks[0]), g(h.masks[1]), bl(h.masks[2]);
    const int indexMask = h.bpp <= 8 ? (1 << h.bpp) - 1 : 0;
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* src = b.At(h.pixelOffset + std::size_t(stride * row));
        // Bottom-up files store the last image row first, so the row index is flipped.
        const int y = h.topDown ? row : h.height - 1 - row;
        std::uint32_t* dst = image.Row(y);
        for (int x = 0; x < h.width; ++x) {
            switch (h.bpp) {
                case 1:
                case 2:
                case 4:
                case 8: {
                    const std::size_t bit = std::size_t(x) * h.bpp;
                    // Packed pixels are read from the most significant bits first. For example, at
                    // 4 bpp, x = 1 starts at bit 4, so the shift is 8-4-4 = 0 and the low nibble
                    // is read.
                    const int shift = 8 - h.bpp - int(bit % 8);
                    dst[x] = h.palette[(src[bit / 8] >> shift) & indexMask];
                    break;
                }
                case 16: {
                    const std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                    dst[x] = 0xFF000000u | (r.Extract(v) << 16) | (g.Extract(v) << 8) | bl.Extract(v);
                    break;
                }
                case 24:
                    // 24-bit pixels are stored blue, green, red.
                    dst[x] = 0xFF000000u | (std::uint32_t(src[3 * x + 2]) << 16) |
                             (std::uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
                    break;
                case 32: {
                    const std::uint8_t* p = src + 4 * x;
                    const std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                            (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
                    // Any alpha in the mask layout is ignored: every pixel comes out opaque.
                    dst[x] = 0xFF000000u | (r.Extract(v) << 16) | (g.Extract(v) << 8) | bl.Extract(v);
                    break;
                }
            }
        }
    }
}

// Run-length encoded 8 or 4 bpp, bottom-up. A stream cut short keeps what it drew; pixels it
// never reaches are black, and writes beyond the bitmap are dropped.
void DecodeRle(const Bytes& b, const Header& h, Pixels& image) {
    // RLE4 packs two palette indices per byte, high nibble first.
    const bool four = h.compression == BI_RLE4;
    std::size_t p = h.pixelOffset;
    long long x = 0, row = 0;
    // Out-of-bitmap writes are dropped, but x still advances so the following pixels land in the
    // right place. The palette size is a power of two, so masking by size-1 keeps any index in
    // range.
    auto put = [&](int index) {
        if (x >= 0 && x < h.width && row >= 0 && row < h.height) {
            image.Row(int(h.height - 1 - row))[x] = h.palette[std::size_t(index) & (h.palette.size() - 1)];
        }
        ++x;
    };
    // Decoding stops when fewer than two bytes remain or every row has been filled.
    while (b.Has(p, 2) && row < h.height) {
        const int count = b.U8(p);
        const int value = b.U8(p + 1);
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                // Within a run, RLE4 alternates the byte's high and low nibble, starting high.
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            }
            continue;
        }
        // A zero count marks an escape, and the second byte selects it.
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (!b.Has(p, 2)) {
                break;
            }
            x += b.U8(p);
            row += b.U8(p + 1);
            p += 2;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            // For example, an RLE4 absolute run of 5 pixels uses 3 bytes and skips 1 more of
            // padding.
            const std::size_t bytes = four ? (std::size_t(value) + 1) / 2 : std::size_t(value);
            if (!b.Has(p, bytes)) {
                break;
            }
            for (int i = 0; i < value; ++i) {
                const int byte = b.U8(p + (four ? std::size_t(i / 2) : std::size_t(i)));
                put(four ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte);
            }
            p += bytes + (bytes & 1);
        }
    }
}

}  // namespace

// Checks the size first, then parses the header, checks that plain rows fit, and only then
// allocates and decodes. An empty Pixels signals failure, with error set when given.
Pixels DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (data == nullptr || size > kMaxBmpFileBytes) {
        Fail(error, "no data or file too large");
        return {};
    }
    const Bytes bytes(data, size);
    Header header;
    if (!ParseHeader(bytes, header, error)) {
        return {};
    }
    // The length of a run-length stream is not known before decoding it, so only plain rows are
    // checked up front.
    if (!IsRle(header) && !RowsInFile(bytes, header)) {
        Fail(error, "truncated pixel data");
        return {};
    }
    Pixels image;
    try {
        // Prefilling with opaque black gives run-length pixels that are never reached their black.
        image.data.assign(std::size_t(header.width) * std::size_t(header.height), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        Fail(error, "out of memory");
        return {};
    }
    image.width = header.width;
    image.height = header.height;
    if (IsRle(header)) {
        DecodeRle(bytes, header, image);
    } else {
        DecodeRows(bytes, header, image);
    }
    return image;
}

}  // namespace image
