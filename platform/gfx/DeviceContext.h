// The object behind an HDC: the surface it draws on, what is selected into it and its text
// state. Internal to platform/gfx.
#pragma once

#include <QImage>
#include <QRect>

#include "gfx/GdiObjects.h"

struct PlatformDC {
    // Memory contexts draw on their selected bitmap; wrapping contexts on a foreign surface.
    bool wrapsSurface = false;
    QImage* foreignSurface = nullptr;
    gfx::internal::BitmapObject* bitmap = nullptr;
    gfx::internal::FontObject* font = nullptr;  // null: the stock font, made when text needs it
    gfx::internal::BrushObject* brush = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    QRect clip;  // null: no clip beyond the surface
};

namespace gfx::internal {

// The live context behind a handle, or null.
PlatformDC* FindDC(HDC dc);

// The surface a context draws on, or null (a context whose bitmap holds no pixels).
QImage* SurfaceOf(PlatformDC& dc);

// The part of the surface drawing may touch: its bounds within the clip.
QRect DrawableArea(PlatformDC& dc);

// The font text is drawn with (the stock font when none was selected).
FontObject* CurrentFont(PlatformDC& dc);

// 0x00RRGGBB colour as a pixel of a 32-bit surface (opaque).
inline quint32 ToPixel(COLORREF c) {
    return 0xFF000000u | (quint32(GetRValue(c)) << 16) | (quint32(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromPixel(quint32 p) {
    return RGB(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

}  // namespace gfx::internal
