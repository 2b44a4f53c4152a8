// Small helpers for drawing tests: a memory context with its own bitmap, pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx.h"

namespace gfxtest {

inline COLORREF FromRrggbb(std::uint32_t v) {
    return RGB(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

// A memory context drawing on a bitmap of its own, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(0, 0, 0))
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_.get(), width, height)) {
        previous_ = SelectObject(dc_.get(), bitmap_.get());
        Fill(RECT{0, 0, width, height}, fill);
    }
    ~Canvas() {
        if (previous_ != nullptr) {
            SelectObject(dc_.get(), previous_);
        }
    }
    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    COLORREF At(int x, int y) const { return GetPixel(dc_.get(), x, y); }
    void Fill(const RECT& r, COLORREF c) {
        gfx::UniqueBrush brush(CreateSolidBrush(c));
        FillRect(dc_.get(), &r, brush.get());
    }
    // Bounding box of the pixels that differ from colour `other` inside area; empty if none.
    RECT BoundsNot(COLORREF other, const RECT& area) const {
        RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (At(x, y) != other) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        return box.left == INT32_MAX ? RECT{} : box;
    }

private:
    gfx::UniqueDC dc_;
    gfx::UniqueBitmap bitmap_;
    HGDIOBJ previous_ = nullptr;
};

// The colour of one pixel of a bitmap not selected anywhere.
inline COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    gfx::UniqueDC dc(CreateCompatibleDC(nullptr));
    gfx::Selection s(dc.get(), bitmap);
    return GetPixel(dc.get(), x, y);
}

}  // namespace gfxtest
