// The pixels of every icon and image list handle, by handle number. Numbers come from one
// counter and are never reused, so a stale or foreign handle is refused. One mutex guards all.
#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/imagelist.h"

namespace imagelist_internal {

struct ImageListData {
    int cx = 0;
    int cy = 0;
    bool masked = false;
    bool system = false;  // the shell's list: never destroyed
    std::vector<QImage> images;
};

class IconStore {
public:
    static IconStore& Instance();

    HICON AddIcon(QImage image);
    bool DestroyIcon(HICON icon);
    std::optional<QImage> Icon(HICON icon);

    HIMAGELIST CreateList(int cx, int cy, bool masked, bool system);
    bool DestroyList(HIMAGELIST list);
    // Runs f on the list's data under the lock; false for a bad handle.
    template <typename F>
    bool WithList(HIMAGELIST list, F&& f) {
        std::lock_guard lock(mutex_);
        auto it = lists_.find(reinterpret_cast<std::uintptr_t>(list));
        if (it == lists_.end()) return false;
        f(it->second);
        return true;
    }

private:
    std::uintptr_t NextId();

    std::mutex mutex_;
    std::uintptr_t nextId_ = 0x10000;
    std::map<std::uintptr_t, QImage> icons_;
    std::map<std::uintptr_t, ImageListData> lists_;
};

// Scales an image to a list's size and, for a list without mask, flattens it onto black.
QImage FitToList(const QImage& image, const ImageListData& list);

}  // namespace imagelist_internal
