// Everything a loaded skin defines: file names, the skin bitmap, the background, twelve
// elements with their rectangles and images, three colours, two fonts and the volume dial.
// One layout lives as long as the player library; LoadSkin fills it, the SkinView draws from
// it, the item window takes the item's size from it.
//
// UI thread only. Rectangles are item coordinates, except the "on" and "off" image rectangles,
// which are skin-bitmap coordinates. The layout owns its bitmaps and fonts.
#pragma once

#include <memory>

#include "platform/gfx.h"
#include "skinfile/SkinDescription.h"
#include "skinfile/xml/CdomImplementation.h"

// The records of the skin file's description, with the images and fonts made from them.
struct SkinBackground : SkinBackgroundDescription {
    gfx::UniqueBitmap image;
};

struct SkinElement : SkinElementDescription {
    gfx::UniqueBitmap onImage;  // null when the role has none or the bitmap is missing
    gfx::UniqueBitmap offImage;
};

struct SkinFont : SkinFontDescription {
    gfx::UniqueFont font;
};

struct SkinLayout {
    SkinLayout();
    SkinLayout(const SkinLayout&) = delete;
    SkinLayout& operator=(const SkinLayout&) = delete;

    WCHAR skinsFolder[MAX_PATH] = {};  // with trailing backslash
    WCHAR skinFile[MAX_PATH] = {};     // with ".xml"
    WCHAR skinPath[MAX_PATH] = {};
    WCHAR skinTitle[MAX_PATH] = {};
    WCHAR bitmapFile[MAX_PATH] = {};
    gfx::UniqueBitmap skinBitmap;
    SkinBackground background;
    SkinElement elements[SKIN_ELEMENT_COUNT];
    COLORREF transparentColor = 0;
    COLORREF peakLeftColor = 0;
    COLORREF peakRightColor = 0;
    SkinFont timeFont;
    SkinFont titleFont;
    SkinVolumeDial volumeDial;

    // The XML library's implementation object: made with the layout, destroyed by
    // ReleaseSkin (a later LoadSkin makes a new one).
    std::unique_ptr<CdomImplementation> dom;

    // The item's size: the background rectangle's (0 x 0 before any skin was loaded).
    LONG Width() const { return ClampToLong(RectWidth(background.rect)); }
    LONG Height() const { return ClampToLong(RectHeight(background.rect)); }
    const RECT& BackgroundRect() const { return background.rect; }
    const SkinElement& Element(SkinElementId id) const { return elements[id]; }
};

// Releases the XML implementation with its tree, the skin bitmap, the background image, every
// element image and both fonts. Called when the player library is unloaded.
void ReleaseSkin(SkinLayout& layout);
// Releases the bitmaps and fonts only (what a new load replaces).
void ReleaseSkinImages(SkinLayout& layout);
