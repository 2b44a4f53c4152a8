// Image lists filled from bitmap strips (menu-bar and toolbar images).
#include "gfx/GfxInternal.h"
#include "shell/ImageListInternal.h"

// Both handles must resolve to images; a mask handle that resolves to nothing fails the add with
// -1 instead of adding the strip unmasked.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    const QImage* strip = gfx::internal::BitmapImage(image);
    if (!strip) return -1;
    const QImage* maskImage = mask ? gfx::internal::BitmapImage(mask) : nullptr;
    if (mask && !maskImage) return -1;
    return imagelist_internal::AddStrip(list, *strip, maskImage);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    const QImage* strip = gfx::internal::BitmapImage(image);
    if (!strip) return -1;
    // Packs the colour as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456, the form
    // AddStripKeyed compares against.
    const std::uint32_t rgb = (static_cast<std::uint32_t>(GetRValue(maskColor)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(maskColor)) << 8) | GetBValue(maskColor);
    return imagelist_internal::AddStripKeyed(list, *strip, rgb);
}
