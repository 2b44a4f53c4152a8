// The BMP decoder's plain buffer and its limits, below gfx: the pixel layout a bitmap is made
// from, and exactly where the size and file limits fall (the gfx tests read pixels back
// through a bitmap and only see that a file was refused, not why).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpWriter.h"
#include "platform/image.h"

namespace {

void SetLe32(std::vector<std::uint8_t>& file, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i) {
        file[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
    }
}

TEST(BmpDecoder, FillsTopRowFirstWithOpaquePackedPixels) {
    // 3 x 2, written bottom-up with row padding; red rises along x, the top row has blue.
    const std::vector<std::uint8_t> file = bmptest::Write24(
        3, 2, [](int x, int y) { return std::uint32_t(x * 0x400000 | (y == 0 ? 0xFF : 0)); });
    std::string error;
    const image::Pixels pixels = image::DecodeBmp(file.data(), file.size(), &error);
    ASSERT_FALSE(pixels.empty()) << error;
    EXPECT_EQ(pixels.width, 3);
    EXPECT_EQ(pixels.height, 2);
    EXPECT_EQ(pixels.data, (std::vector<std::uint32_t>{0xFF0000FF, 0xFF4000FF, 0xFF8000FF,  //
                                                       0xFF000000, 0xFF400000, 0xFF800000}));
    EXPECT_EQ(pixels.Row(1), pixels.data.data() + 3);
}

// A header claiming the size, over a file whose pixel data is far too short: a size within
// the limits gets as far as the pixel data, one beyond them is refused before.
TEST(BmpDecoder, RefusesSizesBeyondTheLimitsBeforeReadingPixels) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        const char* reason;
    };
    const Case cases[] = {
        {16384, 1024, "truncated pixel data"},                                          // 2^24 pixels
        {4096, 4096, "truncated pixel data"},  {1024, -16384, "truncated pixel data"},  // top-down
        {16385, 1, "bitmap too large"},        {1, 16385, "bitmap too large"},
        {4097, 4096, "bitmap too large"},      {16384, -1025, "bitmap too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<std::uint8_t> file = bmptest::Write24(1, 1, [](int, int) { return 0u; });
        SetLe32(file, 18, c.width);
        SetLe32(file, 22, c.height);
        std::string error;
        EXPECT_TRUE(image::DecodeBmp(file.data(), file.size(), &error).empty());
        EXPECT_EQ(error, c.reason);
    }
}

TEST(BmpDecoder, ReadsFilesUpToTheFileLimit) {
    std::vector<std::uint8_t> file = bmptest::Write24(2, 2, [](int, int) { return 0x123456u; });
    file.resize(image::kMaxBmpFileBytes);  // trailing bytes after the pixels are ignored
    EXPECT_EQ(image::DecodeBmp(file.data(), file.size()).data.size(), 4u);
    file.push_back(0);
    std::string error;
    EXPECT_TRUE(image::DecodeBmp(file.data(), file.size(), &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
