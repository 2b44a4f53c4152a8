// Bitmaps 118 (the manager's six menu-bar button images) and 126 (the 32 x 30 logo), drawn here
// from simple shapes so that they are reproduced exactly by every build. White is the
// transparent colour of both, as their users draw them.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "resources/Resources.h"

namespace resources {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kInk = 0x1E3A5Fu;    // the icon's dark blue
constexpr std::uint32_t kGreen = 0x1E8C4Bu;  // play
constexpr std::uint32_t kRed = 0xB0302Au;    // stop
constexpr std::uint32_t kNote = 0xF2F2E6u;

using Shape = std::function<bool(int x, int y)>;

// The six 16 x 16 button images, in strip order.
const std::array<std::pair<Shape, std::uint32_t>, kManagerButtonImages>& ButtonShapes() {
    static const std::array<std::pair<Shape, std::uint32_t>, kManagerButtonImages> shapes = {{
        // play: a triangle pointing right
        {[](int x, int y) {
             return x >= 4 && y >= 2 && y <= 13 && 2 * (x - 4) <= std::min(y - 2, 13 - y) * 2 + 1;
         },
         kGreen},
        // stop: a square
        {[](int x, int y) { return x >= 3 && x <= 12 && y >= 3 && y <= 12; }, kRed},
        // plus
        {[](int x, int y) {
             return (x >= 7 && x <= 8 && y >= 2 && y <= 13) || (y >= 7 && y <= 8 && x >= 2 && x <= 13);
         },
         kInk},
        // minus
        {[](int x, int y) { return y >= 7 && y <= 8 && x >= 2 && x <= 13; }, kInk},
        // arrow up: a head on a shaft
        {[](int x, int y) {
             const bool head = y >= 2 && y <= 8 && std::abs(2 * x - 15) <= 2 * (y - 2) + 1;
             const bool shaft = y > 8 && y <= 13 && x >= 6 && x <= 9;
             return head || shaft;
         },
         kInk},
        // arrow down
        {[](int x, int y) {
             const bool head = y >= 7 && y <= 13 && std::abs(2 * x - 15) <= 2 * (13 - y) + 1;
             const bool shaft = y >= 2 && y < 7 && x >= 6 && x <= 9;
             return head || shaft;
         },
         kInk},
    }};
    return shapes;
}

gfx::UniqueBitmap ButtonStrip() {
    constexpr int kSide = 16;
    constexpr int kWidth = kSide * kManagerButtonImages;
    std::vector<std::uint32_t> pixels(std::size_t(kWidth * kSide), kWhite);
    for (int image = 0; image < kManagerButtonImages; ++image) {
        const auto& [shape, colour] = ButtonShapes()[std::size_t(image)];
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (shape(x, y)) pixels[std::size_t(y * kWidth + image * kSide + x)] = colour;
            }
        }
    }
    return gfx::UniqueBitmap(CreateBitmap(kWidth, kSide, 1, 32, pixels.data()));
}

// The logo: the icon's quaver on a dark disc, at 32 x 30.
gfx::UniqueBitmap Logo() {
    constexpr int kWidth = 32;
    constexpr int kHeight = 30;
    std::vector<std::uint32_t> pixels(std::size_t(kWidth * kHeight), kWhite);
    const auto inEllipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            std::uint32_t colour = kWhite;
            if (inEllipse(px, py, 16.0, 15.0, 15.5, 14.5)) colour = kInk;
            const bool head = inEllipse(px, py, 12.5, 21.0, 4.5, 3.2);
            const bool stem = x >= 16 && x <= 17 && y >= 6 && y <= 21;
            const bool flag = y >= 6 && y <= 12 && x > 17 && x <= 17 + (y - 5) && x <= 23 && y - 6 <= 23 - x;
            if (head || stem || flag) colour = kNote;
            pixels[std::size_t(y * kWidth + x)] = colour;
        }
    }
    return gfx::UniqueBitmap(CreateBitmap(kWidth, kHeight, 1, 32, pixels.data()));
}

}  // namespace

gfx::UniqueBitmap Bitmap(UINT id) {
    switch (id) {
        case IDB_MANAGER_BUTTONS:
            return ButtonStrip();
        case IDB_LOGO:
            return Logo();
        default:
            return gfx::UniqueBitmap();
    }
}

}  // namespace resources
