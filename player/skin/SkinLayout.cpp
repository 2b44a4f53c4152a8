/*
 * Creates the layout with its XML implementation, and releases its bitmaps and fonts, alone or
 * together with that implementation.
 */
#include "skin/SkinLayout.h"

SkinLayout::SkinLayout() : dom(std::make_unique<CdomImplementation>()) {}

void ReleaseSkinImages(SkinLayout& layout) {
    layout.skinBitmap.reset();
    layout.background.image.reset();
    for (SkinElement& e : layout.elements) {
        e.onImage.reset();
        e.offImage.reset();
    }
    layout.timeFont.font.reset();
    layout.titleFont.font.reset();
}

void ReleaseSkin(SkinLayout& layout) {
    layout.dom.reset();
    ReleaseSkinImages(layout);
}
