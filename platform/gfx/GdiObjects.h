// The objects behind bitmap, font and brush handles, and the process-wide table that vouches for
// them. Internal to platform/gfx.
#pragma once

#include <QFont>
#include <QImage>
#include <memory>
#include <mutex>
#include <optional>

#include "gfx/ShapedText.h"
#include "platform/gfx.h"

namespace gfx::internal {

enum class GdiKind { Bitmap, Font, Brush };

// Book-keeping every object carries: how many contexts have it selected and whether it was
// deleted while selected (it then goes when the last context lets it go).
struct GdiState {
    explicit GdiState(GdiKind k) : kind(k) {}
    GdiKind kind;
    bool stock = false;
    int selectedCount = 0;
    bool deletePending = false;
};

struct BitmapObject final : PlatformBitmap {
    BitmapObject() = default;
    GdiState state{GdiKind::Bitmap};
    QImage image;  // Format_RGB32; null for a 0 x 0 bitmap
    WORD planes = 1;
    WORD bitsPerPixel = 32;
    PlatformDC* selectedIn = nullptr;  // a bitmap lives in one context at a time
};

struct FontObject final : PlatformFont {
    FontObject() = default;
    GdiState state{GdiKind::Font};
    LOGFONTW logFont{};
    QFont font;  // set once, before the handle is handed out
    // Metrics and shaped text of `font`, made on first use (needs the Qt application).
    ShapedTextCache& Shaped();

private:
    std::once_flag shapedOnce_;
    std::unique_ptr<ShapedTextCache> shaped_;
};

struct BrushObject final : PlatformBrush {
    BrushObject() = default;
    GdiState state{GdiKind::Brush};
    COLORREF color = 0;
    bool hollow = false;
};

// Registers a new object and returns it (the table owns it).
BitmapObject* AddBitmap(QImage image);
FontObject* AddFont(const LOGFONTW& logFont, const QFont& font);
BrushObject* AddBrush(COLORREF color);

// The live object behind a handle, or null for an unknown, deleted or other-kind handle.
BitmapObject* FindBitmap(const PlatformGdiObject* handle);
FontObject* FindFont(const PlatformGdiObject* handle);
BrushObject* FindBrush(const PlatformGdiObject* handle);
GdiState* FindState(const PlatformGdiObject* handle);

// Destroys the object now if it was deleted and no context holds it any more.
void ReleaseSelection(const PlatformGdiObject* handle);

// Stock objects: made on first use, never destroyed.
BitmapObject* StockBitmap();  // 1 x 1, what a new memory context holds
FontObject* StockFont();      // the system font (needs the Qt application)
BrushObject* StockBrush(int index);

void CountDC(int delta);

}  // namespace gfx::internal
