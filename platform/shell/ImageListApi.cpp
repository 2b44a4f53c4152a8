// Icon and image-list calls over the icon store.
#include <QColor>
#include <functional>

#include "shell/IconStore.h"
#include "shell/ImageListInternal.h"

using imagelist_internal::IconStore;
using imagelist_internal::ImageListData;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int /*initial*/, int /*grow*/) {
    // Either side outside 1 to 1024 gives a null handle.
    if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024) return nullptr;
    // Of the flags only ILC_MASK counts, and the initial and grow sizes are not used; lists made
    // here are never system lists.
    return IconStore::Instance().CreateList(cx, cy, (flags & ILC_MASK) != 0, false);
}

// System lists and unknown handles give FALSE.
BOOL ImageList_Destroy(HIMAGELIST list) { return IconStore::Instance().DestroyList(list) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST list) {
    // An unknown handle reports 0, the same as an empty list.
    int count = 0;
    IconStore::Instance().WithList(list,
                                   [&](ImageListData& d) { count = static_cast<int>(d.images.size()); });
    return count;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
    // The same bound as the player's largest list, with room to spare; refuses absurd sizes.
    if (count > 100000) return FALSE;
    return IconStore::Instance().WithList(list,
                                          [&](ImageListData& d) {
                                              while (d.images.size() > count) d.images.pop_back();
                                              while (d.images.size() < count) {
                                                  QImage blank(d.cx, d.cy,
                                                               QImage::Format_ARGB32_Premultiplied);
                                                  blank.fill(d.masked ? Qt::transparent : Qt::black);
                                                  d.images.push_back(std::move(blank));
                                              }
                                          })
               ? TRUE
               : FALSE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    return IconStore::Instance().WithList(list,
                                          [&](ImageListData& d) {
                                              // Null output pointers are skipped.
                                              if (cx) *cx = d.cx;
                                              if (cy) *cy = d.cy;
                                          })
               ? TRUE
               : FALSE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    auto& store = IconStore::Instance();
    // The icon is read before WithList; calling Icon inside the lambda would lock the same
    // non-recursive mutex twice and deadlock.
    auto image = store.Icon(icon);
    if (!image) return -1;
    int result = -1;
    store.WithList(list, [&](ImageListData& d) {
        // Index -1 appends and returns the new index; a valid index replaces in place; any other
        // index returns -1 and leaves the list unchanged.
        if (index == -1) {
            d.images.push_back(imagelist_internal::FitToList(*image, d));
            result = static_cast<int>(d.images.size()) - 1;
        } else if (index >= 0 && index < static_cast<int>(d.images.size())) {
            d.images[static_cast<std::size_t>(index)] = imagelist_internal::FitToList(*image, d);
            result = index;
        }
    });
    return result;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    bool removed = false;
    IconStore::Instance().WithList(list, [&](ImageListData& d) {
        // System lists keep their images and the call returns FALSE.
        if (d.system) return;
        // Index -1 empties the list.
        if (index == -1) {
            d.images.clear();
            removed = true;
        } else if (index >= 0 && index < static_cast<int>(d.images.size())) {
            // Later images shift down by one, so their indices change.
            d.images.erase(d.images.begin() + index);
            removed = true;
        }
    });
    return removed ? TRUE : FALSE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT /*flags*/) {
    // A bad handle or index gives a null image and so a null icon.
    QImage image = imagelist_internal::Image(list, index);
    // Each call makes a new icon, separate from the list's image.
    return image.isNull() ? nullptr : IconStore::Instance().AddIcon(image);
}

BOOL DestroyIcon(HICON icon) { return IconStore::Instance().DestroyIcon(icon) ? TRUE : FALSE; }

HICON CopyIcon(HICON icon) {
    auto image = IconStore::Instance().Icon(icon);
    // The copy is a new handle with the same pixels; destroying one leaves the other.
    return image ? IconStore::Instance().AddIcon(*image) : nullptr;
}

namespace icons {

HICON CreateFromArgb(int width, int height, const std::uint32_t* pixels) {
    // Sizes outside 1 to 1024 or a null pixel array give a null icon.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || !pixels) return nullptr;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are row-major, non-premultiplied 0xAARRGGBB; with width 16, pixel (3, 2) is
            // pixels[2 * 16 + 3] = pixels[35].
            image.setPixel(x, y,
                           pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)]);
        }
    }
    return IconStore::Instance().AddIcon(image);
}

HICON LoadFromFile(const std::filesystem::path& hostPath) {
    // Qt picks the image format from the file; an unreadable file gives a null image and so a null
    // icon.
    QImage image(QString::fromStdString(hostPath.string()));
    return image.isNull() ? nullptr : IconStore::Instance().AddIcon(image);
}

bool GetSize(HICON icon, int& width, int& height) {
    auto image = IconStore::Instance().Icon(icon);
    if (!image) return false;
    // width and height are written only on success.
    width = image->width();
    height = image->height();
    return true;
}

namespace {

std::uint32_t Unpremultiplied(const QImage& image, int x, int y) {
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
    // Out-of-range coordinates give 0; pixelColor undoes the store's premultiplication, so the
    // result is straight ARGB.
    return image.pixelColor(x, y).rgba();
}

}  // namespace

std::uint32_t PixelAt(HICON icon, int x, int y) {
    auto image = IconStore::Instance().Icon(icon);
    return image ? Unpremultiplied(*image, x, y) : 0;
}

}  // namespace icons

namespace imagelists {

std::uint32_t PixelAt(HIMAGELIST list, int index, int x, int y) {
    QImage image = imagelist_internal::Image(list, index);
    // The same bounds rule and straight ARGB result as the icon version.
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
    return image.pixelColor(x, y).rgba();
}

}  // namespace imagelists

namespace imagelist_internal {

QImage Image(HIMAGELIST list, int index) {
    QImage image;
    IconStore::Instance().WithList(list, [&](ImageListData& d) {
        // An index out of range leaves the image null.
        if (index >= 0 && index < static_cast<int>(d.images.size()))
            image = d.images[static_cast<std::size_t>(index)];
    });
    return image;
}

QImage IconImage(HICON icon) {
    auto image = IconStore::Instance().Icon(icon);
    return image ? *image : QImage();
}

// A null image gives a null icon, since AddIcon refuses it.
HICON IconFromImage(const QImage& image) { return IconStore::Instance().AddIcon(image); }

namespace {

int AppendCut(HIMAGELIST list, const QImage& strip, const std::function<bool(int, int)>& transparentAt) {
    int first = -1;
    IconStore::Instance().WithList(list, [&](ImageListData& d) {
        // A null strip or one narrower than a cell adds nothing and returns -1.
        if (strip.isNull() || strip.width() < d.cx) return;
        // Non-premultiplied ARGB32 lets setPixel(x, y, 0) make a pixel fully transparent.
        QImage source = strip.convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < source.width(); ++x) {
            for (int y = 0; y < source.height(); ++y) {
                if (transparentAt(x, y)) source.setPixel(x, y, 0);
            }
        }
        // Only whole cells are cut: a 50-pixel strip with 16-pixel cells gives 3 images, and the
        // last 2 columns are dropped.
        const int n = source.width() / d.cx;
        for (int i = 0; i < n; ++i) {
            QImage cut = source.copy(i * d.cx, 0, d.cx, d.cy);
            d.images.push_back(FitToList(cut, d));
            // The index of the first appended image is returned, or -1 when none was added.
            if (first < 0) first = static_cast<int>(d.images.size()) - 1;
        }
    });
    return first;
}

}  // namespace

int AddStrip(HIMAGELIST list, const QImage& strip, const QImage* mask) {
    return AppendCut(list, strip, [&](int x, int y) {
        // A mask pixel brighter than mid-gray (above 127) makes the strip pixel transparent; with
        // no mask, or outside it, pixels stay.
        return mask && x < mask->width() && y < mask->height() && qGray(mask->pixel(x, y)) > 127;
    });
}

int AddStripKeyed(HIMAGELIST list, const QImage& strip, std::uint32_t transparentRgb) {
    return AppendCut(list, strip, [&](int x, int y) {
        // Only the RGB bits are compared, so a pixel of the key colour is cleared whatever its
        // alpha.
        return (strip.pixel(x, y) & 0xFFFFFFu) == (transparentRgb & 0xFFFFFFu);
    });
}

}  // namespace imagelist_internal
