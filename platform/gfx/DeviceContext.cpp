/*
 * Keeps a process-wide, mutex-guarded table that owns every PlatformDC, keyed by its own address,
 * which doubles as the HDC handed out. Every public entry point resolves its handle through FindDC
 * first, so unknown or deleted handles fail without touching memory. A context draws either on a
 * foreign QImage it wraps or on the image of its selected bitmap; SurfaceOf picks between them and
 * DrawableArea narrows that to the clip. SelectObject and DeleteDC pair each Select with a
 * Deselect on the object's GdiState, so an object deleted while selected is destroyed when its
 * last context lets it go.
 */
#include "gfx/DeviceContext.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "gfx/GfxInternal.h"

namespace gfx::internal {
namespace {

// Owns the contexts; the map key is the raw pointer that callers hold as an HDC.
struct DCTable {
    std::mutex mutex;
    std::unordered_map<const PlatformDC*, std::unique_ptr<PlatformDC>> dcs;
};

DCTable& TheDCs() {
    // Never deleted, so the table stays usable however late during shutdown a context is created
    // or deleted.
    static DCTable* table = new DCTable;
    return *table;
}

// The table takes ownership and the raw pointer becomes the handle; CountDC runs after the lock is
// dropped, so this mutex and the object table's mutex are never held together.
HDC AddDC(std::unique_ptr<PlatformDC> dc) {
    PlatformDC* raw = dc.get();
    {
        DCTable& t = TheDCs();
        std::lock_guard lock(t.mutex);
        t.dcs.emplace(raw, std::move(dc));
    }
    CountDC(+1);
    return raw;
}

void Select(GdiState& s) { ++s.selectedCount; }

// ReleaseSelection may destroy the object when it was deleted while selected and this was its last
// selection, so `object` must not be used after this call.
void Deselect(PlatformGdiObject* object, GdiState& s) {
    --s.selectedCount;
    ReleaseSelection(object);
}

// A clip outside every surface: nothing can be drawn.
const QRect kClipNothing(-16, -16, 1, 1);

// Only these formats are accepted because the blit and fill code reads and writes surface pixels
// as raw 32-bit words.
bool IsThirtyTwoBit(QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

// The lock covers only the lookup; the returned pointer is used unlocked by callers.
PlatformDC* FindDC(HDC dc) {
    if (dc == nullptr) {
        return nullptr;
    }
    DCTable& t = TheDCs();
    std::lock_guard lock(t.mutex);
    auto it = t.dcs.find(dc);
    return it == t.dcs.end() ? nullptr : it->second.get();
}

QImage* SurfaceOf(PlatformDC& dc) {
    // A wrapping context never looks at its bitmap; an image that is null, as for a 0 x 0 bitmap,
    // counts as no surface.
    QImage* s = dc.wrapsSurface ? dc.foreignSurface : (dc.bitmap ? &dc.bitmap->image : nullptr);
    return (s != nullptr && !s->isNull()) ? s : nullptr;
}

QRect DrawableArea(PlatformDC& dc) {
    QImage* s = SurfaceOf(dc);
    if (s == nullptr) {
        return {};
    }
    QRect r = s->rect();
    // A null clip means the whole surface; e.g. a 100 x 50 surface with clip (90, 40, 20 x 20)
    // gives (90, 40, 10 x 10).
    return dc.clip.isNull() ? r : r.intersected(dc.clip);
}

// A null font means the stock font, which is only made here, after EnsureGuiApplication, because
// building its QFont needs the Qt application.
FontObject* CurrentFont(PlatformDC& dc) {
    if (dc.font != nullptr) {
        return dc.font;
    }
    EnsureGuiApplication();
    return StockFont();
}

// The context stores only the pointer, so the caller keeps ownership and the image must outlive
// the handle; its bitmap stays null, and SelectObject refuses bitmaps for it.
HDC CreateDCOverImage(QImage* surface) {
    if (surface == nullptr || surface->isNull() || !IsThirtyTwoBit(surface->format())) {
        return nullptr;
    }
    auto dc = std::make_unique<PlatformDC>();
    dc->wrapsSurface = true;
    dc->foreignSurface = surface;
    dc->brush = StockBrush(WHITE_BRUSH);
    return AddDC(std::move(dc));
}

// An unknown handle is ignored; the clip is replaced, not intersected with the old one.
void SetDCClip(HDC handle, const QRect& clip) {
    if (PlatformDC* dc = FindDC(handle)) {
        dc->clip = clip;
    }
}

QImage* DCSurface(HDC handle) {
    PlatformDC* dc = FindDC(handle);
    return dc ? SurfaceOf(*dc) : nullptr;
}

}  // namespace gfx::internal

using namespace gfx::internal;

// A null `other` is allowed. The new context starts with the shared 1 x 1 stock bitmap, counted as
// selected so DeleteDC's Deselect balances, and no font, meaning the stock font.
HDC CreateCompatibleDC(HDC other) {
    if (other != nullptr && FindDC(other) == nullptr) {
        return nullptr;
    }
    auto dc = std::make_unique<PlatformDC>();
    dc->bitmap = StockBitmap();
    Select(dc->bitmap->state);
    dc->brush = StockBrush(WHITE_BRUSH);
    return AddDC(std::move(dc));
}

BOOL DeleteDC(HDC handle) {
    // The entry is taken out under the lock, but deselection happens after it is released, because
    // Deselect takes the object table's lock and may destroy objects.
    std::unique_ptr<PlatformDC> owned;
    {
        DCTable& t = TheDCs();
        std::lock_guard lock(t.mutex);
        auto it = t.dcs.find(handle);
        if (it == t.dcs.end()) {
            return FALSE;
        }
        owned = std::move(it->second);
        t.dcs.erase(it);
    }
    CountDC(-1);
    if (owned->bitmap != nullptr) {
        // Clearing selectedIn lets the bitmap be selected into another context afterwards.
        owned->bitmap->selectedIn = nullptr;
        Deselect(owned->bitmap, owned->bitmap->state);
    }
    if (owned->font != nullptr) {
        Deselect(owned->font, owned->font->state);
    }
    if (owned->brush != nullptr) {
        Deselect(owned->brush, owned->brush->state);
    }
    return TRUE;
}

// Returns the previously selected object of the same kind, or null when the handle, the object or
// the selection is refused.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    PlatformDC* dc = FindDC(handle);
    if (dc == nullptr || object == nullptr) {
        return nullptr;
    }
    if (BitmapObject* b = FindBitmap(object)) {
        if (dc->wrapsSurface) {
            return nullptr;
        }
        if (b == dc->bitmap) {
            return b;
        }
        // A non-stock bitmap may be selected into one context at a time, while the stock bitmap
        // can be shared by any number of them.
        if (!b->state.stock && b->selectedIn != nullptr) {
            return nullptr;  // already drawing in another context
        }
        BitmapObject* previous = dc->bitmap;
        // The new object is selected before the old one is deselected; deselecting may destroy the
        // old one, which is why FindBitmap is asked again before it is returned.
        if (!b->state.stock) {
            b->selectedIn = dc;
        }
        Select(b->state);
        dc->bitmap = b;
        if (previous != nullptr) {
            if (!previous->state.stock) {
                previous->selectedIn = nullptr;
            }
            Deselect(previous, previous->state);
        }
        // A deleted-while-selected bitmap may be gone now; the caller gets the stock bitmap
        // back in its place, which is still a valid thing to select again.
        return FindBitmap(previous) ? static_cast<HGDIOBJ>(previous) : StockBitmap();
    }
    if (FontObject* f = FindFont(object)) {
        FontObject* previous = dc->font;  // null: the stock font
        Select(f->state);
        dc->font = f;
        if (previous != nullptr) {
            Deselect(previous, previous->state);
        }
        // FindFont also returns null for a font deleted while still selected, so such a font is
        // never handed back; the caller then gets the stock font.
        if (previous != nullptr && FindFont(previous) != nullptr) {
            return previous;
        }
        EnsureGuiApplication();
        return StockFont();
    }
    if (BrushObject* br = FindBrush(object)) {
        BrushObject* previous = dc->brush;
        Select(br->state);
        dc->brush = br;
        if (previous != nullptr) {
            Deselect(previous, previous->state);
        }
        // Same rule as for bitmaps: a previous brush that was destroyed or is pending deletion
        // comes back as the white stock brush.
        return FindBrush(previous) ? static_cast<HGDIOBJ>(previous) : StockBrush(WHITE_BRUSH);
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    PlatformDC* dc = FindDC(handle);
    if (dc == nullptr) {
        return nullptr;
    }
    switch (type) {
        case OBJ_BITMAP:
            // Null for a context that wraps a surface, since it never has a bitmap.
            return dc->bitmap;
        case OBJ_FONT:
            return CurrentFont(*dc);
        case OBJ_BRUSH:
            return dc->brush;
        default:
            return nullptr;
    }
}

// A null handle is allowed and gets the fixed values; only HORZRES and VERTRES depend on a
// context's surface, and they are 0 without one.
int GetDeviceCaps(HDC handle, int index) {
    PlatformDC* dc = handle ? FindDC(handle) : nullptr;
    if (handle != nullptr && dc == nullptr) {
        return 0;
    }
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case HORZRES:
        case VERTRES: {
            QImage* s = dc ? SurfaceOf(*dc) : nullptr;
            if (s == nullptr) {
                return 0;
            }
            return index == HORZRES ? s->width() : s->height();
        }
        default:
            return 0;
    }
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    PlatformDC* dc = FindDC(handle);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    COLORREF old = dc->textColor;
    // The top byte is cleared, so a stored colour is always 0x00RRGGBB.
    dc->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC handle) {
    PlatformDC* dc = FindDC(handle);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    PlatformDC* dc = FindDC(handle);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC handle) {
    PlatformDC* dc = FindDC(handle);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC handle, int mode) {
    PlatformDC* dc = FindDC(handle);
    // Only the two known modes are accepted; 0 signals failure, not an old mode.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC handle) {
    PlatformDC* dc = FindDC(handle);
    return dc ? dc->bkMode : 0;
}

int GetClipBox(HDC handle, RECT* rect) {
    PlatformDC* dc = FindDC(handle);
    if (dc == nullptr || rect == nullptr) {
        return ERROR;
    }
    const QRect area = DrawableArea(*dc);
    if (area.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *rect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return SIMPLEREGION;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    PlatformDC* dc = FindDC(handle);
    if (dc == nullptr) {
        return ERROR;
    }
    // An empty or inverted request leaves nothing drawable.
    if (right <= left || bottom <= top) {
        dc->clip = kClipNothing;
        return NULLREGION;
    }
    // Converts the exclusive RECT edges to QRect's inclusive corners; e.g. left 0, right 10
    // becomes columns 0 through 9.
    const QRect wanted(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QRect narrowed = dc->clip.isNull() ? wanted : dc->clip.intersected(wanted);
    // An empty intersection is a null QRect, which would mean "no clip": keep a clip that
    // lies outside every surface instead.
    dc->clip = narrowed.isEmpty() ? kClipNothing : narrowed;
    // The answer also depends on the surface; a clip lying entirely off the surface reports
    // NULLREGION.
    return DrawableArea(*dc).isEmpty() ? NULLREGION : SIMPLEREGION;
}
