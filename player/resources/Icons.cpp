// Icon 108: a quaver on a dark disc, drawn from a character map so that the picture can be read
// here and changed without tools.
#include <array>
#include <cstdint>

#include "resources/Resources.h"

namespace resources {
namespace {

constexpr int kSize = 16;

// '.' transparent, 'o' disc, 'w' note, 'h' disc highlight.
constexpr std::array<const char*, kSize> kPlayerIcon = {
    "....oooooooo....", "..oohhhhhhhhoo..", ".ohhhhhwwwwhhho.", ".ohhhhhwwwwwwho.",
    "oooooooowoowwwoo", "oooooooowoooowwo", "oooooooowooooowo", "oooooooowooooooo",
    "oooooooowooooooo", "oooooooowooooooo", "oooowwwwwooooooo", ".ooowwwwwoooooo.",
    ".oooowwwoooooooo", "..oooooooooooo..", "...oooooooooo...", ".....oooooo.....",
};

std::uint32_t Colour(char c) {
    switch (c) {
        case 'o':
            return 0xFF1E3A5Fu;
        case 'h':
            return 0xFF2E5A8Fu;
        case 'w':
            return 0xFFF2F2E6u;
        default:
            return 0x00000000u;
    }
}

}  // namespace

icons::UniqueIcon LoadIcon(UINT id) {
    if (id != IDI_PLAYER) {
        return nullptr;
    }
    std::array<std::uint32_t, kSize * kSize> pixels{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            pixels[std::size_t(y * kSize + x)] = Colour(kPlayerIcon[std::size_t(y)][x]);
        }
    }
    return icons::UniqueIcon(icons::CreateFromArgb(kSize, kSize, pixels.data()));
}

}  // namespace resources
