/*
 * Keeps every icon and image list as an entry in one of two maps keyed by numbers from a single
 * shared counter, all under one mutex; HICON and HIMAGELIST values are those numbers cast to
 * handle types. Icons are converted to premultiplied ARGB when added, and FitToList brings any
 * image to a list's cell size and fill rule before it is stored in that list. System lists refuse
 * destruction.
 */
#include "shell/IconStore.h"

#include <QPainter>

#include "core/NoDestructor.h"

namespace imagelist_internal {

// Never destroyed: library-lifetime records of other modules release their lists at exit.
IconStore& IconStore::Instance() {
    // Built on first use.
    static platform::NoDestructor<IconStore> store;
    return store.get();
}

// Every caller already holds mutex_. Icons and lists share this counter, so a handle of one kind
// is never found in the other map.
std::uintptr_t IconStore::NextId() {
    std::uintptr_t id = nextId_;
    nextId_ += 8;
    return id;
}

HICON IconStore::AddIcon(QImage image) {
    if (image.isNull()) return nullptr;
    // The format conversion runs before the lock is taken.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::lock_guard lock(mutex_);
    std::uintptr_t id = NextId();
    icons_.emplace(id, std::move(image));
    return reinterpret_cast<HICON>(id);
}

bool IconStore::DestroyIcon(HICON icon) {
    std::lock_guard lock(mutex_);
    // An unknown or already destroyed icon gives false.
    return icons_.erase(reinterpret_cast<std::uintptr_t>(icon)) != 0;
}

std::optional<QImage> IconStore::Icon(HICON icon) {
    std::lock_guard lock(mutex_);
    auto it = icons_.find(reinterpret_cast<std::uintptr_t>(icon));
    if (it == icons_.end()) return std::nullopt;
    // The QImage returned is a copy, so the caller may use it after the lock is released.
    return it->second;
}

HIMAGELIST IconStore::CreateList(int cx, int cy, bool masked, bool system) {
    std::lock_guard lock(mutex_);
    std::uintptr_t id = NextId();
    ImageListData data;
    data.cx = cx;
    data.cy = cy;
    data.masked = masked;
    data.system = system;
    lists_.emplace(id, std::move(data));
    return reinterpret_cast<HIMAGELIST>(id);
}

bool IconStore::DestroyList(HIMAGELIST list) {
    std::lock_guard lock(mutex_);
    auto it = lists_.find(reinterpret_cast<std::uintptr_t>(list));
    // Unknown handles and system lists both give false, and the list is kept.
    if (it == lists_.end() || it->second.system) return false;
    lists_.erase(it);
    return true;
}

QImage FitToList(const QImage& image, const ImageListData& list) {
    QImage fitted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (fitted.width() != list.cx || fitted.height() != list.cy) {
        // Aspect ratio is not kept: a 48 x 24 image is stretched into a 16 x 16 cell.
        fitted = fitted.scaled(list.cx, list.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Drawing onto opaque black turns every transparent or partly transparent pixel opaque, since
    // an unmasked list has no transparency.
    if (!list.masked) {
        QImage opaque(list.cx, list.cy, QImage::Format_ARGB32_Premultiplied);
        opaque.fill(Qt::black);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, fitted);
        painter.end();
        fitted = opaque;
    }
    return fitted;
}

}  // namespace imagelist_internal
