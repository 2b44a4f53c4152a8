// Everything a loaded skin defines: file names, the skin bitmap, the background, twelve
// elements with their rectangles and images, three colours, two fonts and the volume dial.
// One layout lives as long as the player library; LoadSkin fills it, the SkinView draws from
// it, the item window takes the item's size from it.
//
// UI thread only. Rectangles are item coordinates, except the "on" and "off" image rectangles,
// which are skin-bitmap coordinates. The layout owns its bitmaps and fonts.
#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/gfx.h"
#include "skin/xml/CdomImplementation.h"

// Fixed roles of the element numbers of a skin file.
enum SkinElementId {
    PlayButton = 0,
    StopButton = 1,
    PauseButton = 2,
    PreviousButton = 3,
    NextButton = 4,
    PositionThumb = 5,
    VolumeKnob = 6,
    PlaylistButton = 7,
    PositionTrack = 8,
    LevelArea = 9,
    LeftLevelBar = 10,
    RightLevelBar = 11,
};
constexpr int SKIN_ELEMENT_COUNT = 12;

// Widths and heights of rectangles read from a file can exceed 32 bits.
inline long long RectWidth(const RECT& r) { return (long long)r.right - r.left; }
inline long long RectHeight(const RECT& r) { return (long long)r.bottom - r.top; }
inline LONG ClampToLong(long long v) {
    return LONG(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

struct SkinBackground {
    WCHAR name[MAX_PATH] = {};
    RECT rect = {};  // in the bitmap, and the item's own rectangle
    gfx::UniqueBitmap image;
};

struct SkinElement {
    WCHAR name[MAX_PATH] = {};
    RECT placement = {};
    RECT onRect = {};
    RECT offRect = {};
    RECT hitRect = {};
    gfx::UniqueBitmap onImage;  // null when the role has none or the bitmap is missing
    gfx::UniqueBitmap offImage;
};

struct SkinFont {
    WCHAR name[MAX_PATH] = {};
    WCHAR faceName[MAX_PATH] = {};
    RECT rect = {};
    LONG size = 0;  // points
    COLORREF color = 0;
    gfx::UniqueFont font;
};

struct SkinVolumeDial {
    WCHAR name[MAX_PATH] = {};
    LONG centerX = 0;
    LONG centerY = 0;
    LONG radius = 0;
    LONG startAngle = 0;  // degrees, counter-clockwise from the right; the knob at full volume
    LONG endAngle = 0;    // the knob at zero volume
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
