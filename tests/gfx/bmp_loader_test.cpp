// The BMP loader over every depth and orientation it reads, and its refusal of broken files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BmpWriter.h"
#include "GfxTestSupport.h"
#include "platform/files.h"

using bmptest::Format;
using gfxtest::BitmapPixel;
using gfxtest::FromRrggbb;

namespace {

constexpr int kW = 5;  // odd, so every depth needs row padding
constexpr int kH = 3;

const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                             0x123456, 0x808000, 0x00FFFF, 0x7F7F7F};

// Widens a channel of the given bit width to 0..255, rounding to nearest. For 5 bits max is 31, so
// 16 gives (4080 + 15) / 31 = 132 and 31 gives 255. The expected colours are built with it, so the
// loader must widen the same way.
std::uint32_t Expand(std::uint32_t v, int bits) {
    const std::uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
}

// One image kind: the header format to write, how to make each pixel's stored value, and the
// colour the loaded bitmap must show there.
struct Case {
    std::string name;
    Format format;
    int colours;  // indexed: palette entries used; 0 for direct colour
    // The pixel value written at (x, y) and the colour expected back.
    std::function<std::uint32_t(int, int)> raw;
    std::function<COLORREF(int, int)> expected;
};

// Palette index for a pixel, stepping by one across a row and by two between rows so that
// neighbouring rows differ; with 2 colours, (3, 1) gives 5 % 2 = 1.
std::uint32_t Index(int x, int y, int colours) { return std::uint32_t((x + 2 * y) % colours); }

// Builds each depth twice, once with rows stored bottom-up and once top-down, and then adds two
// cases with the small core header.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (bool topDown : {false, true}) {
        const std::string o = topDown ? "_topdown" : "_bottomup";
        for (int bpp : {1, 2, 4, 8}) {
            // 1 bpp uses 2 colours and 2 bpp uses 4; 4 and 8 bpp stop at 8 because kPalette has
            // only eight entries, so Index never reads past its end.
            const int colours = std::min(1 << bpp, 8);
            Format f;
            f.bpp = bpp;
            f.topDown = topDown;
            f.paletteSize = colours;
            cases.push_back({"indexed" + std::to_string(bpp) + o, f, colours,
                             [colours](int x, int y) { return Index(x, y, colours); },
                             [colours](int x, int y) { return FromRrggbb(kPalette[Index(x, y, colours)]); }});
        }
        // Channel values stay below 32 for every pixel of the 5 x 3 image, so they fit 5 bits; r5
        // steps 0, 7, 14, 21, 28 across x.
        auto r5 = [](int x, int) { return std::uint32_t(x * 7 % 32); };
        auto g5 = [](int, int y) { return std::uint32_t(y * 9 % 32 + 1); };
        auto b5 = [](int x, int y) { return std::uint32_t((x + y) * 5 % 32); };
        {
            Format f;
            f.bpp = 16;
            f.topDown = topDown;
            cases.push_back({"rgb555" + o, f, 0,
                             [=](int x, int y) { return (r5(x, y) << 10) | (g5(x, y) << 5) | b5(x, y); },
                             [=](int x, int y) {
                                 return RGB(Expand(r5(x, y), 5), Expand(g5(x, y), 5), Expand(b5(x, y), 5));
                             }});
        }
        {
            Format f;
            f.bpp = 16;
            f.topDown = topDown;
            // Compression 3 is BI_BITFIELDS, where the masks say where red, green and blue lie;
            // here they are 5, 6 and 5 bits wide.
            f.compression = 3;
            f.masks[0] = 0xF800, f.masks[1] = 0x07E0, f.masks[2] = 0x001F;
            // Green has 6 bits here, so its values stay below 64; at (4, 2) it is (52 + 14) % 64 =
            // 2.
            auto g6 = [](int x, int y) { return std::uint32_t((x * 13 + y * 7) % 64); };
            cases.push_back({"rgb565" + o, f, 0,
                             [=](int x, int y) { return (r5(x, y) << 11) | (g6(x, y) << 5) | b5(x, y); },
                             [=](int x, int y) {
                                 return RGB(Expand(r5(x, y), 5), Expand(g6(x, y), 6), Expand(b5(x, y), 5));
                             }});
        }
        // Each byte stays in range over the image: red at most 160, green at most 140, and blue
        // from 200 down to 160.
        auto rgb = [](int x, int y) {
            return std::uint32_t((x * 40) << 16 | (y * 70) << 8 | (200 - x * 10));
        };
        {
            Format f;
            f.topDown = topDown;
            cases.push_back({"rgb24" + o, f, 0, rgb, [=](int x, int y) { return FromRrggbb(rgb(x, y)); }});
        }
        {
            Format f;
            f.bpp = 32;
            f.topDown = topDown;
            // The top byte is filled with a value that the expected colour leaves out, so the
            // loader must ignore the unused byte of 32-bit pixels.
            cases.push_back({"xrgb32" + o, f, 0, [=](int x, int y) { return rgb(x, y) | 0xAB000000u; },
                             [=](int x, int y) { return FromRrggbb(rgb(x, y)); }});
        }
        {
            // Unusual channel order: red in bits 8..15, green 16..23, blue 24..31.
            Format f;
            f.bpp = 32;
            f.topDown = topDown;
            f.compression = 3;
            f.masks[0] = 0x0000FF00, f.masks[1] = 0x00FF0000, f.masks[2] = 0xFF000000;
            cases.push_back({"bitfields32" + o, f, 0,
                             [=](int x, int y) {
                                 const std::uint32_t c = rgb(x, y);
                                 // Moves each byte of rgb into the lane its mask names; for (1,
                                 // 0), red 40 goes to bits 8..15 and blue 190 to bits 24..31.
                                 return ((c >> 16) & 0xFF) << 8 | ((c >> 8) & 0xFF) << 16 | (c & 0xFF) << 24;
                             },
                             [=](int x, int y) { return FromRrggbb(rgb(x, y)); }});
        }
    }
    {
        Format f;
        // The 12-byte core header has no compression field or masks, so it is tried only with
        // plain indexed and 24-bit pixels.
        f.coreHeader = true;
        f.bpp = 8;
        cases.push_back({"core_indexed8", f, 8, [](int x, int y) { return Index(x, y, 8); },
                         [](int x, int y) { return FromRrggbb(kPalette[Index(x, y, 8)]); }});
        Format g;
        g.coreHeader = true;
        auto rgb = [](int x, int y) { return std::uint32_t((x * 50) << 16 | (y * 60) << 8 | 7); };
        cases.push_back({"core_rgb24", g, 0, rgb, [=](int x, int y) { return FromRrggbb(rgb(x, y)); }});
    }
    return cases;
}

std::vector<std::uint8_t> Encode(const Case& c) {
    std::vector<std::uint32_t> palette;
    if (c.colours > 0) {
        // Indexed cases get exactly as many palette entries as they use; direct-colour cases write
        // none.
        palette.assign(kPalette.begin(), kPalette.begin() + c.colours);
    }
    return bmptest::Write(c.format, kW, kH, c.raw, palette);
}

TEST(BmpLoader, ReadsEveryDepthAndOrientation) {
    for (const Case& c : Cases()) {
        // Labels any failure below with the case name, since this one test runs every case.
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = Encode(c);
        gfx::UniqueBitmap bitmap(gfx::LoadBitmapFromMemory(file.data(), file.size()));
        ASSERT_TRUE(bitmap);
        BITMAP info{};
        // A full BITMAP record is required before its width and height can be checked.
        ASSERT_EQ(GetObjectW(bitmap.get(), sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, kW);
        EXPECT_EQ(info.bmHeight, kH);
        // Every pixel is compared, so a row stored in the wrong order or padded wrongly shows as a
        // mismatch.
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                EXPECT_EQ(BitmapPixel(bitmap.get(), x, y), c.expected(x, y)) << "at " << x << "," << y;
            }
        }
    }
}

TEST(BmpLoader, ReadsRunLengthEncodedEightBit) {
    // 4 x 2: bottom row "run of 3 x index 1, one absolute pixel index 2", top row "end of
    // line at once" (left black), then end of bitmap.
    std::vector<std::uint8_t> file =
        bmptest::Write(Format{8}, 4, 2, [](int, int) { return 0u; }, {0x000000, 0xFF0000, 0x00FF00});
    const std::uint8_t rle[] = {3, 1, 1, 2, 0, 0, 0, 0, 0, 1};
    // Byte 30 is the low byte of the compression field in the 40-byte info header; setting it to 1
    // turns the written 8-bit file into RLE8.
    file[30] = 1;  // compression RLE8
    // Byte 10 is the low byte of the pixel data offset. The written pixels are dropped and the
    // encoded stream takes their place at that offset. Reading only the low byte relies on the
    // offset being below 256.
    const std::size_t off = file[10];
    file.resize(off);
    file.insert(file.end(), std::begin(rle), std::end(rle));
    gfx::UniqueBitmap bitmap(gfx::LoadBitmapFromMemory(file.data(), file.size()));
    ASSERT_TRUE(bitmap);
    // BitmapPixel counts rows from the top, so the stored bottom row is y = 1: the run fills x 0
    // to 2 with red and x 3 gets green.
    EXPECT_EQ(BitmapPixel(bitmap.get(), 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(BitmapPixel(bitmap.get(), 2, 1), RGB(255, 0, 0));
    EXPECT_EQ(BitmapPixel(bitmap.get(), 3, 1), RGB(0, 255, 0));
    // The top row ended at once; palette entry 0 is black as well, so either way it reads black.
    EXPECT_EQ(BitmapPixel(bitmap.get(), 0, 0), RGB(0, 0, 0));
}

TEST(BmpLoader, RefusesMalformedFiles) {
    const std::vector<std::uint8_t> good = bmptest::Write24(3, 2, [](int, int) { return 0x102030u; });
    // Copies the valid file and overwrites bytes from offset at onward, so each bad file differs
    // from the good one in one field only.
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> f = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            f[at + i] = bytes[i];
        }
        return f;
    };
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    // Drops the last four bytes, so the header claims more pixel data than the file holds.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 4);
    // Cut inside the info header, which starts at byte 14.
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 20);
    // Offsets follow the BMP header: 10 is the pixel data offset, 14 the header size, 18 the
    // width, 22 the height, 28 the bits per pixel and 30 the compression. Fields are
    // little-endian, so {0, 0, 1, 0} at 18 is a width of 65536 and {0, 0, 0, 0x80} at 22 is the
    // most negative 32-bit height.
    const std::vector<Bad> bad = {
        {"empty", {}},
        {"magic only", {'B', 'M'}},
        {"header cut", headerOnly},
        {"wrong magic", with(0, {'P', 'K'})},
        {"unknown header size", with(14, {41, 0, 0, 0})},
        {"zero width", with(18, {0, 0, 0, 0})},
        {"zero height", with(22, {0, 0, 0, 0})},
        {"negative width", with(18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge", with(18, {0, 0, 1, 0})},
        {"most negative height", with(22, {0, 0, 0, 0x80})},
        {"3 bits per pixel", with(28, {3, 0})},
        {"jpeg compression", with(30, {4, 0, 0, 0})},
        {"bit fields on 24 bpp", with(30, {3, 0, 0, 0})},
        {"rle8 on 24 bpp", with(30, {1, 0, 0, 0})},
        {"pixels beyond the end", with(10, {0xFF, 0xFF, 0, 0})},
        {"pixels inside the header", with(10, {20, 0, 0, 0})},
        {"pixel data cut", truncated},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        gfx::UniqueBitmap bitmap(gfx::LoadBitmapFromMemory(b.file.data(), b.file.size()));
        EXPECT_FALSE(bitmap);
    }
    // A null buffer is refused even when a non-zero size is given.
    EXPECT_EQ(gfx::LoadBitmapFromMemory(nullptr, 10), nullptr);
}

// Random damage to valid files of each kind: the loader may accept or refuse, never crash.
// TOVREL_STRESS=1 runs longer.
TEST(BmpLoader, SurvivesRandomDamage) {
    // TOVREL_STRESS only needs to be set; its value is not read.
    const int rounds = std::getenv("TOVREL_STRESS") ? 20000 : 400;
    // A fixed seed makes every damaged file the same on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    const std::vector<Case> cases = Cases();
    for (int i = 0; i < rounds; ++i) {
        // Cycles through all the cases, so every depth and header kind gets damaged.
        std::vector<std::uint8_t> file = Encode(cases[i % cases.size()]);
        const int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips; ++k) {
            // Overwrites 1 to 4 random bytes; the same byte may be hit twice.
            file[random() % file.size()] = std::uint8_t(random());
        }
        if (random() % 4 == 0) {
            // About one file in four is also cut to a random length below its size, possibly to
            // empty.
            file.resize(random() % file.size());
        }
        gfx::UniqueBitmap bitmap(gfx::LoadBitmapFromMemory(file.data(), file.size()));
        if (bitmap) {
            BITMAP info{};
            // Anything the loader accepts must still be a working bitmap object.
            EXPECT_GT(GetObjectW(bitmap.get(), sizeof info, &info), 0);
        }
    }
}

TEST(BmpLoader, LoadsFromADevicePathAndFailsQuietlyWhenMissing) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tovrel-gfx-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "skins");
    // Paths given to SHLoadDIBitmap below, written with backslashes from a leading one, are looked
    // up under this root, as the assertions show.
    files::SetDeviceRoot(root);
    const std::vector<std::uint8_t> file =
        bmptest::Write24(2, 2, [](int x, int) { return x ? 0xFF0000u : 0x0000FFu; });
    // The stream is a temporary, so it closes and flushes at the end of this statement, before the
    // file is loaded.
    std::ofstream(root / "skins" / "a.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());

    gfx::UniqueBitmap bitmap(SHLoadDIBitmap(u"\\skins\\a.bmp"));
    ASSERT_TRUE(bitmap);
    // The writer paints x 1 red and x 0 blue, so red at (1, 0) shows the columns were not swapped.
    EXPECT_EQ(BitmapPixel(bitmap.get(), 1, 0), RGB(255, 0, 0));
    // A missing file and a null path both give a null handle.
    EXPECT_EQ(SHLoadDIBitmap(u"\\skins\\none.bmp"), nullptr);
    EXPECT_EQ(SHLoadDIBitmap(nullptr), nullptr);
    std::filesystem::remove_all(root);
}

}  // namespace
