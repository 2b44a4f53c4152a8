// Drawing: device contexts, bitmaps, brushes, fonts, block copies, colour-keyed transparent
// drawing, solid fills and text. C-like handles with the device's names and numbering.
//
// Threads: every call may be made from any thread, but one device context and the objects
// selected into it must be used by one thread at a time (the UI thread in the player). The
// object table itself is locked, so handles may be created and deleted anywhere.
//
// Handles are checked: an unknown, stale or wrongly typed handle makes a call fail (FALSE, null
// or 0) and never crashes. Every bitmap is 32-bit colour (one plane, 32 bits per pixel),
// whatever it was created from; there are no monochrome bitmaps.
//
// Fonts and text need a Qt application object. If none exists when the first font or text call
// is made, the platform creates one on the calling thread (with Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise). A program with windows (the host) must create its own
// QApplication before its first drawing call.
#pragma once

#include <filesystem>

#include "platform/types.h"

// ---- Handles --------------------------------------------------------------------------------
// The structs are empty tags; the platform derives its objects from them. Bitmaps, fonts and
// brushes convert implicitly to HGDIOBJ, as the device's headers let them.
struct PlatformGdiObject {
protected:
    PlatformGdiObject() = default;
    ~PlatformGdiObject() = default;
};
struct PlatformBitmap : PlatformGdiObject {};
struct PlatformFont : PlatformGdiObject {};
struct PlatformBrush : PlatformGdiObject {};
struct PlatformDC;

using HGDIOBJ = PlatformGdiObject*;
using HBITMAP = PlatformBitmap*;
using HFONT = PlatformFont*;
using HBRUSH = PlatformBrush*;
using HDC = PlatformDC*;

// ---- Colours --------------------------------------------------------------------------------
// 0x00BBGGRR.
using COLORREF = DWORD;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- Records --------------------------------------------------------------------------------
struct BITMAP {
    LONG bmType;  // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;  // always null: bits are not exposed
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight;  // < 0: character (em) height in pixels; > 0: cell height; 0: default
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;  // 100..900, 400 normal, 700 bold; 0 normal
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

// ---- Device contexts ------------------------------------------------------------------------
// A memory context compatible with another (or with the screen when dc is null). It starts
// with a 1 x 1 stock bitmap selected; select a bitmap into it to draw.
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory context. Objects still selected into it stay alive (they belong to the
// caller) unless they were deleted while selected, in which case they go now.
BOOL DeleteDC(HDC dc);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// LOGPIXELSX/Y: 96 (the default screen). HORZRES/VERTRES: the size of the surface drawn on.
int GetDeviceCaps(HDC dc, int index);

// Selects a bitmap, font or brush and returns the one of the same kind selected before (null
// on failure). A bitmap can be selected into one memory context at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap, font or brush. Stock objects are ignored (TRUE). An object still selected
// into a context is deleted when it is deselected or its context is deleted.
BOOL DeleteObject(HGDIOBJ object);
// Copies a BITMAP (for bitmaps) or a LOGFONTW (for fonts) into buffer; returns the bytes
// written, or the size needed when buffer is null; 0 on failure.
int GetObjectW(HGDIOBJ object, int bufferSize, void* buffer);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// ---- Bitmaps --------------------------------------------------------------------------------
// Limits: each side at most 16384 pixels, at most 2^24 pixels in all. A 0 x 0 request gives an
// empty bitmap (drawing it does nothing); negative or oversized requests fail (null).
// New bitmaps are black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// bits, when given, are rows of 32-bit pixels 0x00RRGGBB (blue in the lowest byte), top row
// first; other depths ignore bits. planes and bitsPerPixel are accepted and recorded only.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Loads a device-independent bitmap file (device path): 1, 2, 4, 8, 16 (555 or bit fields),
// 24 and 32 bits per pixel, bottom-up or top-down, uncompressed, bit fields or RLE4/RLE8.
// Malformed or truncated files give null.
HBITMAP SHLoadDIBitmap(LPCWSTR devicePath);

// ---- Copies ---------------------------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
// Only SRCCOPY is supported. Parts outside either surface are clipped.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Nearest-pixel stretch; SRCCOPY only.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sWidth,
                int sHeight, DWORD rop);
// Copies the source rectangle to the destination rectangle, stretching (nearest pixel) when the
// sizes differ, leaving out every source pixel of colour transparent. The source is a memory
// context or a bitmap (not selected anywhere else).
BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sWidth,
                      int sHeight, COLORREF transparent);
BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HBITMAP source, int sx, int sy,
                      int sWidth, int sHeight, COLORREF transparent);

// ---- Clipping -------------------------------------------------------------------------------
// A context's clip is one rectangle (or none: the whole surface). Both calls return the kind of
// clip left: NULLREGION when nothing can be drawn, SIMPLEREGION otherwise, ERROR for a bad
// context or rectangle.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
// The rectangle drawing on dc can touch: its surface within the clip.
int GetClipBox(HDC dc, RECT* rect);
// Limits drawing on dc further to left..right-1 x top..bottom-1.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the surface
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// ---- Brushes and fills ----------------------------------------------------------------------
HBRUSH CreateSolidBrush(COLORREF color);
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
// Stock brushes and fonts live for the whole process; DeleteObject ignores them.
HGDIOBJ GetStockObject(int index);
// Fills left..right-1 x top..bottom-1 with the brush (an empty or inverted rectangle fills
// nothing). Returns nonzero on success.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// ---- Fonts and text -------------------------------------------------------------------------
// A missing face falls back (through fontconfig) to a similar sans-serif face. Pixel heights
// are capped at 1024.
HFONT CreateFontIndirectW(const LOGFONTW* logFont);

COLORREF SetTextColor(HDC dc, COLORREF color);  // returns the previous colour
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);  // returns the previous mode, 0 on failure
int GetBkMode(HDC dc);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
// Draws text (count -1: up to the terminator) in the rectangle with the selected font, text
// colour and background mode, clipped to the rectangle unless DT_NOCLIP. Without DT_SINGLELINE
// lines break at line feeds (and, with DT_WORDBREAK, between words to fit the width). Unless
// DT_NOPREFIX, "&x" draws x (the mnemonic mark is not drawn) and "&&" draws "&".
// DT_CALCRECT draws nothing and sets the rectangle's right and bottom to fit the text.
// Returns the height of the text in pixels, 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);

namespace gfx {

// Live objects created through this API (stock objects excluded): for leak tests.
struct LiveObjects {
    int bitmaps = 0;
    int fonts = 0;
    int brushes = 0;
    int dcs = 0;
};
LiveObjects LiveObjectCounts();
// Bitmaps plus fonts plus brushes.
int LiveObjectCount();

// A bitmap decoded from the bytes of a BMP file (as SHLoadDIBitmap); null when malformed.
HBITMAP LoadBitmapFromMemory(const void* data, std::size_t size);

// Writes the bitmap (not selected into a context that is drawing at the same time) as PNG.
bool SaveBitmapAsPng(HBITMAP bitmap, const std::filesystem::path& hostPath);
// The surface under a device context (its selected bitmap, or the surface it wraps).
bool SaveDCAsPng(HDC dc, const std::filesystem::path& hostPath);

// ---- Ownership helpers --------------------------------------------------------------------
// Deletes its object (bitmap, font or brush) when it goes.
template <typename H>
class UniqueObject {
public:
    UniqueObject() = default;
    explicit UniqueObject(H handle) : handle_(handle) {}
    ~UniqueObject() { reset(); }
    UniqueObject(UniqueObject&& other) noexcept : handle_(other.release()) {}
    UniqueObject& operator=(UniqueObject&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueObject(const UniqueObject&) = delete;
    UniqueObject& operator=(const UniqueObject&) = delete;

    H get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    H release() {
        H h = handle_;
        handle_ = nullptr;
        return h;
    }
    void reset(H handle = nullptr) {
        if (handle_ != nullptr) {
            DeleteObject(handle_);
        }
        handle_ = handle;
    }

private:
    H handle_ = nullptr;
};
using UniqueBitmap = UniqueObject<HBITMAP>;
using UniqueFont = UniqueObject<HFONT>;
using UniqueBrush = UniqueObject<HBRUSH>;

// A memory device context, deleted when it goes.
class UniqueDC {
public:
    UniqueDC() = default;
    explicit UniqueDC(HDC dc) : dc_(dc) {}
    ~UniqueDC() { reset(); }
    UniqueDC(UniqueDC&& other) noexcept : dc_(other.release()) {}
    UniqueDC& operator=(UniqueDC&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueDC(const UniqueDC&) = delete;
    UniqueDC& operator=(const UniqueDC&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    HDC release() {
        HDC h = dc_;
        dc_ = nullptr;
        return h;
    }
    void reset(HDC dc = nullptr) {
        if (dc_ != nullptr) {
            DeleteDC(dc_);
        }
        dc_ = dc;
    }

private:
    HDC dc_ = nullptr;
};

// Selects an object for a scope and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_ != nullptr) {
            SelectObject(dc_, previous_);
        }
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    bool ok() const { return previous_ != nullptr; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace gfx
