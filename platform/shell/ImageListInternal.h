// Inside the platform only: the pixels behind icon and image-list handles, for the layers that
// draw them (controls, menu bars) and for building icons from bitmaps. Thread-safe.
#pragma once

#include <QImage>

#include "platform/imagelist.h"

namespace imagelist_internal {

// A copy of image index of the list (premultiplied ARGB32 at the list's size, transparent where
// the list is masked); a null image for a destroyed list or an index out of range.
QImage Image(HIMAGELIST list, int index);
// A copy of the icon's image; a null image for a bad handle.
QImage IconImage(HICON icon);
// A new icon (owned by the caller) from an image; null for a null image.
HICON IconFromImage(const QImage& image);
// Appends the images of a horizontal strip cut at the list's width (ImageList_Add). With a mask,
// its white pixels are transparent. Returns the index of the first image added, or -1.
int AddStrip(HIMAGELIST list, const QImage& strip, const QImage* mask);
// Appends the images of a strip with one colour (0xRRGGBB) made transparent (ImageList_AddMasked).
int AddStripKeyed(HIMAGELIST list, const QImage& strip, std::uint32_t transparentRgb);

}  // namespace imagelist_internal
