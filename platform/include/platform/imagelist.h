// Icons and image lists. An icon is a small image with transparency; an image list holds images
// of one size (16 x 16 for the player's lists) in order, addressed by index. Handles are plain
// numbers that are never reused, so a stale handle is refused rather than misread: a control
// that still names a destroyed list simply draws nothing.
//
// Every call is thread-safe; in practice only the UI thread uses them. Whoever creates an icon
// (DestroyIcon) or an image list (ImageList_Destroy) owns it; adding an icon to a list copies it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/gfx.h"
#include "platform/types.h"

struct PlatformIcon;
using HICON = PlatformIcon*;
struct PlatformImageList;
using HIMAGELIST = PlatformImageList*;

// Creation flags. Without ILC_MASK the images are opaque: transparent parts of an added icon
// become black, as on the device.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// Null when cx or cy is not positive. initial and grow are capacity hints.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Refused (FALSE) for the system image list and for handles already destroyed.
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Grows with transparent images or shrinks from the end.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Replaces image index with the icon (scaled to the list's size); index -1 appends.
// Returns the image's index, or -1 (bad list, bad index or bad icon).
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Appends the images of a bitmap strip cut at the list's width (a strip narrower than one image
// adds nothing). With a mask bitmap, its white pixels are transparent. Returns the index of the
// first image added, or -1. The bitmaps stay the caller's.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, with every pixel of maskColor transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// Removes image index; -1 removes all.
BOOL ImageList_Remove(HIMAGELIST list, int index);
// A new icon (owned by the caller) made from image index; flags are unused.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);

namespace icons {

// An icon from width x height pixels, 0xAARRGGBB (not premultiplied), row by row.
HICON CreateFromArgb(int width, int height, const std::uint32_t* pixels);
// An icon from an image file (ICO, PNG, BMP); null when it cannot be read.
HICON LoadFromFile(const std::filesystem::path& hostPath);
// Size of an icon; false for a bad handle.
bool GetSize(HICON icon, int& width, int& height);
// The colour of one pixel as 0xAARRGGBB (not premultiplied); 0 for a bad handle or position.
std::uint32_t PixelAt(HICON icon, int x, int y);

// Owns an icon handle.
struct IconDeleter {
    void operator()(PlatformIcon* icon) const { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<PlatformIcon, IconDeleter>;

// Owns an image list handle.
struct ImageListDeleter {
    void operator()(PlatformImageList* list) const { ImageList_Destroy(list); }
};
using UniqueImageList = std::unique_ptr<PlatformImageList, ImageListDeleter>;

}  // namespace icons

namespace imagelists {

// The colour of one pixel of image index, as icons::PixelAt; for tests and tools.
std::uint32_t PixelAt(HIMAGELIST list, int index, int x, int y);

}  // namespace imagelists
