// What the rest of the platform (the window layer) needs from gfx beyond the public API:
// device contexts over any QImage surface (a window's backing store), a clip for them, the
// image behind a bitmap, and the lazily created Qt application.
#pragma once

#include <QImage>
#include <QRect>

#include "platform/gfx.h"
#include "platform/image.h"

namespace gfx::internal {

// A device context drawing straight onto surface, which must outlive it and have a 32-bit
// format (RGB32, ARGB32 or ARGB32_Premultiplied; others are refused with null). Release with
// DeleteDC. Bitmaps cannot be selected into it (SelectObject of a bitmap fails); fonts and
// brushes can. Memory contexts made compatible with it are ordinary memory contexts.
HDC CreateDCOverImage(QImage* surface);

// Limits every drawing call on dc to clip (in surface coordinates); a null QRect removes it.
// The window layer sets it to the invalidated area while painting.
void SetDCClip(HDC dc, const QRect& clip);

// The image a context draws on (its selected bitmap's, or the wrapped surface), or null.
QImage* DCSurface(HDC dc);

// The image of a bitmap, or null for a bad handle. Drawing on it changes the bitmap.
QImage* BitmapImage(HBITMAP bitmap);

// A new bitmap holding a copy of image (converted to RGB32); null when image is too large.
HBITMAP CreateBitmapFromImage(const QImage& image);

// Creates a QApplication on the calling thread if there is no Qt application object yet. Fonts
// need one. Unless onScreen, or QT_QPA_PLATFORM is set, it uses Qt's offscreen platform, so
// tools and tests draw without a display; onScreen lets Qt choose the desktop's (X11 or
// Wayland).
void EnsureGuiApplication(bool onScreen = false);

// Bitmap size limits (see gfx.h): those of every image.
constexpr int kMaxBitmapSide = image::kMaxSide;
constexpr long long kMaxBitmapPixels = image::kMaxPixels;
inline bool BitmapSizeAllowed(long long width, long long height) { return image::SizeAllowed(width, height); }

// A bitmap's image over a decoded buffer, taking it over without a copy; null for an empty one.
QImage ImageFromPixels(image::Pixels pixels);

}  // namespace gfx::internal
