/*
 * Keeps one process-wide table that owns every bitmap, font and brush, keyed by the object's
 * address, which is also its handle; the variant records which kind each entry is. Objects enter
 * through Add and the stock getters and are looked up through the Find functions, which hide
 * objects whose deletion is pending. DeleteObject only marks an object; it is destroyed once no
 * context has it selected, either at once or later through ReleaseSelection when its last context
 * deselects it. Stock objects are made on first use, flagged stock, never counted in the live
 * totals and never destroyed.
 */
#include "gfx/GdiObjects.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <variant>

#include "gfx/GfxInternal.h"
#include "gfx/TextLayout.h"

namespace gfx::internal {
namespace {

using Owned =
    std::variant<std::unique_ptr<BitmapObject>, std::unique_ptr<FontObject>, std::unique_ptr<BrushObject>>;

// `live` counts only non-stock objects, plus contexts reported through CountDC.
struct Table {
    std::mutex mutex;
    std::unordered_map<const PlatformGdiObject*, Owned> objects;
    LiveObjects live;
    BitmapObject* stockBitmap = nullptr;
    FontObject* stockFont = nullptr;
    // One slot per stock brush index, from WHITE_BRUSH (0) through NULL_BRUSH (5).
    BrushObject* stockBrushes[6] = {};
};

// Never destroyed: objects may be released by static destructors of other libraries, and
// QFont must not be destroyed after the Qt application is gone.
Table& TheTable() {
    // Allocated once and never freed.
    static Table* table = new Table;
    return *table;
}

GdiState& StateOf(const Owned& owned) {
    return std::visit([](const auto& p) -> GdiState& { return p->state; }, owned);
}

void Count(LiveObjects& live, GdiKind kind, int delta) {
    switch (kind) {
        case GdiKind::Bitmap:
            live.bitmaps += delta;
            break;
        case GdiKind::Font:
            live.fonts += delta;
            break;
        case GdiKind::Brush:
            live.brushes += delta;
            break;
    }
}

template <typename T>
T* Add(std::unique_ptr<T> object, bool stock) {
    T* raw = object.get();
    raw->state.stock = stock;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.objects.emplace(raw, std::move(object));
    if (!stock) {
        Count(t.live, raw->state.kind, +1);
    }
    return raw;
}

template <typename T>
T* Find(const PlatformGdiObject* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) {
        return nullptr;
    }
    // get_if yields null when the handle belongs to another kind; e.g. FindFont on a brush handle
    // returns null.
    auto* p = std::get_if<std::unique_ptr<T>>(&it->second);
    // A deleted object still selected somewhere is no longer reachable through its handle.
    return (p != nullptr && !(*p)->state.deletePending) ? p->get() : nullptr;
}

// Removes and returns the object if it may go now; the caller lets it die outside the lock.
Owned TakeIfDead(Table& t, const PlatformGdiObject* handle) {
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) {
        return {};
    }
    GdiState& s = StateOf(it->second);
    // Stock objects, live objects and objects still selected somewhere all stay in the table.
    if (s.stock || !s.deletePending || s.selectedCount > 0) {
        return {};
    }
    Count(t.live, s.kind, -1);
    Owned owned = std::move(it->second);
    t.objects.erase(it);
    return owned;
}

}  // namespace

BitmapObject* AddBitmap(QImage image) {
    auto b = std::make_unique<BitmapObject>();
    b->image = std::move(image);
    return Add(std::move(b), false);
}

FontObject* AddFont(const LOGFONTW& logFont, const QFont& font) {
    auto f = std::make_unique<FontObject>();
    f->logFont = logFont;
    f->font = font;
    return Add(std::move(f), false);
}

BrushObject* AddBrush(COLORREF color) {
    auto b = std::make_unique<BrushObject>();
    b->color = color & 0xFFFFFF;
    return Add(std::move(b), false);
}

BitmapObject* FindBitmap(const PlatformGdiObject* handle) { return Find<BitmapObject>(handle); }
FontObject* FindFont(const PlatformGdiObject* handle) { return Find<FontObject>(handle); }
BrushObject* FindBrush(const PlatformGdiObject* handle) { return Find<BrushObject>(handle); }

GdiState* FindState(const PlatformGdiObject* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : &StateOf(it->second);
}

void ReleaseSelection(const PlatformGdiObject* handle) {
    // Declared before the lock guard, so an object taken here is destroyed only after the mutex
    // has been released.
    Owned dying;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    dying = TakeIfDead(t, handle);
}

BitmapObject* StockBitmap() {
    Table& t = TheTable();
    {
        std::lock_guard lock(t.mutex);
        if (t.stockBitmap != nullptr) {
            return t.stockBitmap;
        }
    }
    // The image is built outside the lock. Afterwards the pointer is checked again, and only the
    // first object registered becomes the stock bitmap.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(0xFF000000u);
    auto b = std::make_unique<BitmapObject>();
    b->image = one;
    BitmapObject* raw = Add(std::move(b), true);
    std::lock_guard lock(t.mutex);
    if (t.stockBitmap == nullptr) {
        t.stockBitmap = raw;
    }
    return t.stockBitmap;
}

FontObject* StockFont() {
    Table& t = TheTable();
    {
        std::lock_guard lock(t.mutex);
        if (t.stockFont != nullptr) {
            return t.stockFont;
        }
    }
    LOGFONTW lf{};
    // A negative LOGFONT height asks for a character height in pixels rather than a cell height.
    lf.lfHeight = -kDefaultFontPixels;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = FF_SWISS;
    auto f = std::make_unique<FontObject>();
    f->logFont = lf;
    // MakeQFont runs without the table lock held; the same double-checked registration as for the
    // stock bitmap follows.
    f->font = MakeQFont(lf);
    FontObject* raw = Add(std::move(f), true);
    std::lock_guard lock(t.mutex);
    if (t.stockFont == nullptr) {
        t.stockFont = raw;
    }
    return t.stockFont;
}

BrushObject* StockBrush(int index) {
    // The sixth entry belongs to NULL_BRUSH, whose colour is never painted because FillRect skips
    // hollow brushes.
    static constexpr COLORREF kColors[6] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                            RGB(64, 64, 64),    RGB(0, 0, 0),       0};
    if (index < 0 || index > NULL_BRUSH) {
        return nullptr;
    }
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Brushes need no Qt objects, so they are made entirely under the lock and marked stock
    // directly rather than through Add.
    if (t.stockBrushes[index] == nullptr) {
        auto b = std::make_unique<BrushObject>();
        b->color = kColors[index];
        b->hollow = index == NULL_BRUSH;
        b->state.stock = true;
        BrushObject* raw = b.get();
        t.objects.emplace(raw, std::move(b));
        t.stockBrushes[index] = raw;
    }
    return t.stockBrushes[index];
}

void CountDC(int delta) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.live.dcs += delta;
}

}  // namespace gfx::internal

using namespace gfx::internal;

// Deleting a stock object succeeds and does nothing; a second delete of the same object returns
// FALSE. A selected object is hidden from the Find functions at once but destroyed only when its
// last context deselects it. Because `dying` is declared before the lock guard, any destruction
// happens after the mutex is released.
BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) {
        return FALSE;
    }
    Owned dying;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(object);
    if (it == t.objects.end()) {
        return FALSE;
    }
    GdiState& s = StateOf(it->second);
    if (s.stock) {
        return TRUE;
    }
    if (s.deletePending) {
        return FALSE;
    }
    s.deletePending = true;
    dying = TakeIfDead(t, object);
    return TRUE;
}

// Both font indices map to the one stock font, which needs the Qt application; any other index
// goes to StockBrush, which gives null outside 0 through NULL_BRUSH.
HGDIOBJ GetStockObject(int index) {
    switch (index) {
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT:
            EnsureGuiApplication();
            return StockFont();
        default:
            return StockBrush(index);
    }
}

namespace gfx {

LiveObjects LiveObjectCounts() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.live;
}

// Contexts are left out of this sum.
int LiveObjectCount() {
    LiveObjects l = LiveObjectCounts();
    return l.bitmaps + l.fonts + l.brushes;
}

}  // namespace gfx
