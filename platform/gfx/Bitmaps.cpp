// Bitmap creation, loading from files and memory, size queries and PNG output.
#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/DeviceContext.h"
#include "gfx/GfxInternal.h"
#include "platform/files.h"

namespace gfx::internal {

namespace {

// BitmapSizeAllowed decides first. If it accepts a zero or negative dimension, the result is a
// bitmap with a null image rather than a failure. Otherwise pixels start opaque black. `planes`
// and `bpp` are only recorded for GetObjectW; the image itself is always RGB32.
HBITMAP NewBitmap(int width, int height, WORD planes, WORD bpp) {
    if (!BitmapSizeAllowed(width, height)) {
        return nullptr;
    }
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB32);
        // A null image here means the allocation failed.
        if (image.isNull()) {
            return nullptr;
        }
        image.fill(0xFF000000u);
    }
    BitmapObject* b = AddBitmap(std::move(image));
    b->planes = planes;
    b->bitsPerPixel = bpp;
    return b;
}

// Reads a whole file by device path, refusing anything larger than a bitmap can be.
bool ReadWholeFile(LPCWSTR devicePath, std::vector<std::uint8_t>& out) {
    HANDLE file = CreateFileW(devicePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        return false;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // GetFileSize returns INVALID_FILE_SIZE both on error and for a real size with that low word,
    // so GetLastError tells the two apart. A nonzero high word means the file is 4 GiB or more.
    bool ok = !(low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) && high == 0 &&
              low <= image::kMaxBmpFileBytes;
    if (ok) {
        out.resize(low);
        DWORD got = 0;
        // An empty file succeeds with an empty buffer without calling ReadFile; a short read
        // fails.
        ok = low == 0 || (ReadFile(file, out.data(), low, &got, nullptr) && got == low);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

// Points into the table-owned object, so it stays valid only while the bitmap is alive.
QImage* BitmapImage(HBITMAP bitmap) {
    BitmapObject* b = FindBitmap(bitmap);
    return b ? &b->image : nullptr;
}

QImage ImageFromPixels(image::Pixels pixels) {
    if (pixels.empty()) {
        return {};
    }
    // The image owns the buffer from here on and frees it with its last copy; its rows are
    // 32-bit aligned and packed, as RGB32 wants them.
    using Buffer = std::vector<std::uint32_t>;
    // The pixels move into a heap vector that the cleanup function deletes when the last QImage
    // sharing the data goes away.
    auto owned = std::make_unique<Buffer>(std::move(pixels.data));
    auto* bits = reinterpret_cast<uchar*>(owned->data());
    const QImageCleanupFunction release = [](void* buffer) {
        std::unique_ptr<Buffer> last(static_cast<Buffer*>(buffer));
    };
    // The row stride is width × 4 bytes; e.g. width 3 gives 12-byte rows.
    QImage image(bits, pixels.width, pixels.height, qsizetype(pixels.width) * 4, QImage::Format_RGB32,
                 release, owned.get());
    if (image.isNull()) {
        return {};
    }
    // Ownership passes to the image only after it is known to be valid; on the early return above,
    // `owned` still frees the buffer.
    owned.release();
    return image;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (!BitmapSizeAllowed(image.width(), image.height())) {
        return nullptr;
    }
    // Every stored image is converted to RGB32 so the pixel code can treat it as 32-bit words; a
    // null image becomes a 0 x 0 bitmap.
    return AddBitmap(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32));
}

}  // namespace gfx::internal

using namespace gfx::internal;

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    // A null dc is allowed, but an unknown handle is refused. The result is always 1 plane at 32
    // bpp, whatever the context.
    if (dc != nullptr && FindDC(dc) == nullptr) {
        return nullptr;
    }
    return NewBitmap(width, height, 1, 32);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    HBITMAP h = NewBitmap(width, height, WORD(planes), WORD(bitsPerPixel));
    // Pixels are copied only for 32 bpp input; other depths keep the black fill.
    if (h != nullptr && bits != nullptr && bitsPerPixel == 32 && width > 0 && height > 0) {
        QImage& image = FindBitmap(h)->image;
        const auto* src = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < height; ++y) {
            auto* dst = reinterpret_cast<quint32*>(image.scanLine(y));
            // Source rows are taken as packed width × 4 bytes; e.g. width 10 puts row 2 at byte
            // offset 80. Each row is written through scanLine.
            std::memcpy(dst, src + std::size_t(y) * width * 4, std::size_t(width) * 4);
            for (int x = 0; x < width; ++x) {
                // Alpha is forced to FF so the surface stays opaque, as drawing elsewhere assumes.
                dst[x] |= 0xFF000000u;
            }
        }
    }
    return h;
}

// Null comes back for a null path, an unreadable or oversized file, or data the decoder rejects.
HBITMAP SHLoadDIBitmap(LPCWSTR devicePath) {
    if (devicePath == nullptr) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(devicePath, bytes)) {
        return nullptr;
    }
    return gfx::LoadBitmapFromMemory(bytes.data(), bytes.size());
}

int GetObjectW(HGDIOBJ object, int bufferSize, void* buffer) {
    // The bitmap lookup comes before the font lookup; brushes and unknown handles give 0. A null
    // buffer asks only for the size needed, and a buffer that is too small gives 0.
    if (BitmapObject* b = FindBitmap(object)) {
        if (buffer == nullptr) {
            return int(sizeof(BITMAP));
        }
        if (bufferSize < int(sizeof(BITMAP))) {
            return 0;
        }
        BITMAP bm{};
        bm.bmWidth = b->image.width();
        bm.bmHeight = b->image.height();
        bm.bmPlanes = b->planes;
        bm.bmBitsPixel = b->bitsPerPixel;
        // Rounds each row up to an even number of bytes; e.g. width 3 at 24 bpp is 72 bits,
        // (72+15)/16 = 5, ×2 = 10 bytes.
        bm.bmWidthBytes = LONG(((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2);
        std::memcpy(buffer, &bm, sizeof bm);
        return int(sizeof bm);
    }
    if (FontObject* f = FindFont(object)) {
        if (buffer == nullptr) {
            return int(sizeof(LOGFONTW));
        }
        if (bufferSize < int(sizeof(LOGFONTW))) {
            return 0;
        }
        std::memcpy(buffer, &f->logFont, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    return 0;
}

namespace gfx {

HBITMAP LoadBitmapFromMemory(const void* data, std::size_t size) {
    QImage image = internal::ImageFromPixels(image::DecodeBmp(static_cast<const std::uint8_t*>(data), size));
    if (image.isNull()) {
        return nullptr;
    }
    return internal::AddBitmap(std::move(image));
}

bool SaveBitmapAsPng(HBITMAP bitmap, const std::filesystem::path& hostPath) {
    internal::BitmapObject* b = internal::FindBitmap(bitmap);
    if (b == nullptr || b->image.isNull()) {
        return false;
    }
    // The path is passed through its native narrow string form.
    return b->image.save(QString::fromStdString(hostPath.string()), "PNG");
}

bool SaveDCAsPng(HDC dc, const std::filesystem::path& hostPath) {
    QImage* s = internal::DCSurface(dc);
    if (s == nullptr) {
        return false;
    }
    // Converting first drops alpha, since a wrapped surface may be one of the ARGB formats that
    // CreateDCOverImage accepts.
    return s->convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(hostPath.string()), "PNG");
}

}  // namespace gfx
