/*
 * Decides whether a loaded skin can be shown. When the chosen skin cannot, it tries the folder's
 * other skin files in case-insensitive name order until one loads, and empties the layout when
 * none does.
 */
#include "skin/SkinFallback.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "skin/SkinFiles.h"
#include "skin/SkinLoader.h"

bool SkinLoaded(const SkinLayout& layout) {
    // All five are needed: a tree whose status is OK, the bitmap, and a background rectangle of
    // positive width and height.
    return layout.dom && layout.dom->getStatusCode() == CdomImplementation::kStatusOk && layout.skinBitmap &&
           layout.Width() > 0 && layout.Height() > 0;
}

void ClearSkin(SkinLayout& layout) {
    ReleaseSkinImages(layout);
    layout.skinTitle[0] = 0;
    layout.bitmapFile[0] = 0;
    layout.background = SkinBackground{};
    for (SkinElement& e : layout.elements) {
        e = SkinElement{};
    }
    layout.timeFont = SkinFont{};
    layout.titleFont = SkinFont{};
    layout.volumeDial = SkinVolumeDial{};
}

bool LoadFallbackSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view failed,
                      SkinLoadMessages& messages) {
    std::vector<std::u16string> names = EnumerateSkinFiles(skinsFolder);
    // Stable, so names equal without regard to case keep the file system's order.
    std::stable_sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return text::CompareNoCase(a, b) < 0;
    });
    for (const std::u16string& name : names) {
        if (text::CompareNoCase(name, failed) == 0) {
            continue;
        }
        // Parsed apart first, so a broken candidate shows no message box of its own.
        CdomImplementation probe;
        if (probe.createDocument(std::u16string(skinsFolder) + name) != CdomImplementation::Result::Ok) {
            continue;
        }
        // Messages from candidates that parse but fail SkinLoaded, such as a missing bitmap, pile
        // up in messages before the next candidate is tried.
        LoadSkin(layout, skinsFolder, name, messages);
        if (SkinLoaded(layout)) {
            return true;
        }
    }
    ClearSkin(layout);
    return false;
}
