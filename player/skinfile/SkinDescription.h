// What a skin file says, as plain values: names, rectangles, colours, font descriptions and the
// volume dial, read from the XML and nothing made from them yet. The parse (SkinParser) fills
// it without a screen; the loader (skin/SkinLoader) applies it to the SkinLayout, whose records
// extend these with the bitmaps and fonts it makes.
//
// Rectangles are item coordinates, except the "on" and "off" image rectangles, which are
// skin-bitmap coordinates. Texts are cut to 259 units and always terminated.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/gfx.h"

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

struct SkinBackgroundDescription {
    WCHAR name[MAX_PATH] = {};
    RECT rect = {};  // in the bitmap, and the item's own rectangle
};

struct SkinElementDescription {
    WCHAR name[MAX_PATH] = {};
    RECT placement = {};
    RECT onRect = {};
    RECT offRect = {};
    RECT hitRect = {};
};

struct SkinFontDescription {
    WCHAR name[MAX_PATH] = {};
    WCHAR faceName[MAX_PATH] = {};
    RECT rect = {};
    LONG size = 0;  // points
    COLORREF color = 0;
};

struct SkinVolumeDial {
    WCHAR name[MAX_PATH] = {};
    LONG centerX = 0;
    LONG centerY = 0;
    LONG radius = 0;
    LONG startAngle = 0;  // degrees, counter-clockwise from the right; the knob at full volume
    LONG endAngle = 0;    // the knob at zero volume
};

struct SkinDescription {
    WCHAR skinTitle[MAX_PATH] = {};
    WCHAR bitmapFile[MAX_PATH] = {};  // relative to the skins folder
    SkinBackgroundDescription background;
    SkinElementDescription elements[SKIN_ELEMENT_COUNT];
    COLORREF transparentColor = 0;
    COLORREF peakLeftColor = 0;
    COLORREF peakRightColor = 0;
    SkinFontDescription timeFont;
    SkinFontDescription titleFont;
    SkinVolumeDial volumeDial;
};
