// Block copies, colour-keyed transparent drawing, single pixels and solid fills. All of them
// work on 32-bit pixels directly (exact colours, no blending) and clip to both surfaces.
#include <algorithm>
#include <cstring>

#include "gfx/DeviceContext.h"
#include "gfx/GfxInternal.h"

namespace gfx::internal {
namespace {

// Copies the source rectangle (sx, sy, sw, sh) of src onto the destination rectangle
// (x, y, w, h) of dc's surface, nearest pixel when the sizes differ. With a key, source pixels
// of that colour are left out. Source pixels outside src are left out too.
BOOL Compose(PlatformDC& dc, long long x, long long y, long long w, long long h, const QImage& srcIn,
             long long sx, long long sy, long long sw, long long sh, const quint32* key) {
    // Negative sizes are errors, while zero sizes, a missing surface or an empty source succeed
    // without drawing anything.
    if (w < 0 || h < 0 || sw < 0 || sh < 0) {
        return FALSE;
    }
    QImage* dst = SurfaceOf(dc);
    if (w == 0 || h == 0 || sw == 0 || sh == 0 || dst == nullptr || srcIn.isNull()) {
        return TRUE;
    }
    // Copying within one surface must read the pixels as they were before the copy.
    QImage detached;
    const QImage* src = &srcIn;
    // Sharing is detected by comparing pixel pointers; the copy lets overlapping source and
    // destination read the original pixels.
    if (srcIn.constBits() == dst->constBits()) {
        detached = srcIn.copy();
        src = &detached;
    }
    const QRect area = DrawableArea(dc);
    const long long x0 = std::max<long long>(x, area.left());
    // QRect's right() is inclusive, so +1 makes the end exclusive like x + w.
    const long long x1 = std::min<long long>(x + w, area.right() + 1LL);
    const long long y0 = std::max<long long>(y, area.top());
    const long long y1 = std::min<long long>(y + h, area.bottom() + 1LL);
    if (x0 >= x1 || y0 >= y1) {
        return TRUE;
    }
    const bool sameSize = w == sw && h == sh;
    // Only the RGB bits are compared, so a key matches whatever alpha a pixel carries.
    const quint32 keyRgb = key ? (*key & 0xFFFFFFu) : 0;
    const long long srcWidth = src->width();
    const long long srcHeight = src->height();
    for (long long dy = y0; dy < y1; ++dy) {
        // When stretching, each destination row's centre maps to a source row. E.g. h = 4 and sh =
        // 2: (1, 3, 5, 7) × 2 / 8 gives rows 0, 0, 1, 1, so each source row is doubled.
        const long long srcY = sameSize ? sy + (dy - y) : sy + ((dy - y) * 2 + 1) * sh / (2 * h);
        if (srcY < 0 || srcY >= srcHeight) {
            continue;
        }
        const auto* srow = reinterpret_cast<const quint32*>(src->constScanLine(int(srcY)));
        auto* drow = reinterpret_cast<quint32*>(dst->scanLine(int(dy)));
        if (sameSize) {
            // The run of columns present in both surfaces.
            const long long a = std::max<long long>(x0, x - sx);
            const long long b = std::min<long long>(x1, x - sx + srcWidth);
            if (a >= b) {
                continue;
            }
            const quint32* from = srow + (sx + (a - x));
            if (key == nullptr) {
                std::memcpy(drow + a, from, std::size_t(b - a) * 4);
                continue;
            }
            for (long long dx = a; dx < b; ++dx, ++from) {
                const quint32 p = *from;
                if ((p & 0xFFFFFFu) != keyRgb) {
                    // Drawn pixels get alpha FF, keeping the destination opaque.
                    drow[dx] = p | 0xFF000000u;
                }
            }
            continue;
        }
        for (long long dx = x0; dx < x1; ++dx) {
            // Same centre mapping as the rows; source columns outside the image are skipped,
            // leaving the destination unchanged.
            const long long srcX = sx + ((dx - x) * 2 + 1) * sw / (2 * w);
            if (srcX < 0 || srcX >= srcWidth) {
                continue;
            }
            const quint32 p = srow[srcX];
            if (key != nullptr && (p & 0xFFFFFFu) == keyRgb) {
                continue;
            }
            drow[dx] = p | 0xFF000000u;
        }
    }
    return TRUE;
}

const QImage* SourceImage(HDC source) {
    PlatformDC* s = FindDC(source);
    return s ? SurfaceOf(*s) : nullptr;
}

}  // namespace
}  // namespace gfx::internal

using namespace gfx::internal;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    // With equal sizes the call always takes Compose's same-size path.
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sWidth,
                int sHeight, DWORD rop) {
    PlatformDC* d = FindDC(dest);
    PlatformDC* s = FindDC(source);
    // SRCCOPY is the only raster operation handled; any other returns FALSE.
    if (d == nullptr || s == nullptr || rop != SRCCOPY) {
        return FALSE;
    }
    const QImage* src = SurfaceOf(*s);
    // A source context without pixels, such as one wrapping no valid image, succeeds and draws
    // nothing.
    if (src == nullptr) {
        return TRUE;
    }
    return Compose(*d, x, y, width, height, *src, sx, sy, sWidth, sHeight, nullptr);
}

BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sWidth,
                      int sHeight, COLORREF transparent) {
    PlatformDC* d = FindDC(dest);
    if (d == nullptr || FindDC(source) == nullptr) {
        return FALSE;
    }
    const QImage* src = SourceImage(source);
    if (src == nullptr) {
        return TRUE;
    }
    // ToPixel sets alpha, but Compose masks it off before comparing.
    const quint32 key = ToPixel(transparent);
    return Compose(*d, x, y, width, height, *src, sx, sy, sWidth, sHeight, &key);
}

BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HBITMAP source, int sx, int sy,
                      int sWidth, int sHeight, COLORREF transparent) {
    PlatformDC* d = FindDC(dest);
    BitmapObject* b = FindBitmap(source);
    if (d == nullptr || b == nullptr) {
        return FALSE;
    }
    const quint32 key = ToPixel(transparent);
    // Draws straight from the bitmap's image, whether or not it is selected into any context.
    return Compose(*d, x, y, width, height, b->image, sx, sy, sWidth, sHeight, &key);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    PlatformDC* d = FindDC(dc);
    QImage* s = d ? SurfaceOf(*d) : nullptr;
    // Reads check only the surface bounds, so pixels outside the clip can still be read; SetPixel
    // checks the clipped area.
    if (s == nullptr || !s->rect().contains(x, y)) {
        return CLR_INVALID;
    }
    return FromPixel(reinterpret_cast<const quint32*>(s->constScanLine(y))[x]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    PlatformDC* d = FindDC(dc);
    if (d == nullptr || !DrawableArea(*d).contains(x, y)) {
        return CLR_INVALID;
    }
    reinterpret_cast<quint32*>(SurfaceOf(*d)->scanLine(y))[x] = ToPixel(color);
    // The colour passed in comes back with its top byte cleared, rather than a value read back
    // from the surface.
    return color & 0xFFFFFF;
}

HBRUSH CreateSolidBrush(COLORREF color) { return AddBrush(color); }

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    PlatformDC* d = FindDC(dc);
    BrushObject* b = FindBrush(brush);
    if (d == nullptr || b == nullptr || rect == nullptr) {
        return 0;
    }
    QImage* s = SurfaceOf(*d);
    // A hollow brush draws nothing but still reports success.
    if (s == nullptr || b->hollow) {
        return 1;
    }
    const QRect area = DrawableArea(*d);
    const long long x0 = std::max<long long>(rect->left, area.left());
    const long long x1 = std::min<long long>(rect->right, area.right() + 1LL);
    const long long y0 = std::max<long long>(rect->top, area.top());
    const long long y1 = std::min<long long>(rect->bottom, area.bottom() + 1LL);
    // Only the x range is tested here; an empty y range simply runs the loop zero times. The
    // RECT's right and bottom edges are exclusive.
    if (x0 >= x1) {
        return 1;
    }
    const quint32 p = ToPixel(b->color);
    for (long long y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<quint32*>(s->scanLine(int(y)));
        std::fill(row + x0, row + x1, p);
    }
    return 1;
}
