// Copies, colour-keyed drawing, fills and the life of drawing objects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "GfxTestSupport.h"

using gfxtest::Canvas;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
// Magenta, used as the transparent key colour.
const COLORREF kKey = RGB(255, 0, 255);
// Destination background that differs from every colour PaintSource uses, so untouched pixels
// show.
const COLORREF kGrey = RGB(9, 9, 9);

// A 4 x 2 source: left half red, right half magenta (the key), bottom-right pixel blue.
void PaintSource(Canvas& c) {
    c.Fill({0, 0, 2, 2}, kRed);
    c.Fill({2, 0, 4, 2}, kKey);
    SetPixel(c.dc(), 3, 1, kBlue);
}

TEST(Drawing, BitBltCopiesAndClipsAtEveryEdge) {
    Canvas src(4, 2);
    PaintSource(src);
    Canvas dst(6, 6, kGrey);
    // Destination partly off the left/top edge, source partly outside its bitmap.
    EXPECT_TRUE(BitBlt(dst.dc(), -1, -1, 4, 3, src.dc(), 0, 0, SRCCOPY));
    // The call starts one pixel up and to the left, so destination (x, y) reads source (x + 1, y +
    // 1).
    EXPECT_EQ(dst.At(0, 0), kRed);   // source (1, 1)
    EXPECT_EQ(dst.At(1, 0), kKey);   // source (2, 1): a plain copy keeps every colour
    EXPECT_EQ(dst.At(2, 0), kBlue);  // source (3, 1)
    EXPECT_EQ(dst.At(0, 1), kGrey);  // source row 2 does not exist: left alone
    // The destination spans 4..14 on a 6-pixel canvas and the source 2..12 on a 4 x 2 bitmap; only
    // 2 x 2 pixels get copied, and (5, 5) maps to source (3, 1), which is blue.
    EXPECT_TRUE(BitBlt(dst.dc(), 4, 4, 10, 10, src.dc(), 2, 0, SRCCOPY));
    EXPECT_EQ(dst.At(5, 5), kBlue);
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 0x00EE0086));  // only SRCCOPY
    // A null source context fails rather than drawing.
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(Drawing, BitBltWithinOneSurfaceReadsTheOldPixels) {
    Canvas c(4, 1);
    c.Fill({0, 0, 1, 1}, kRed);
    c.Fill({1, 0, 2, 1}, kBlue);
    // Source and destination overlap here. A left-to-right copy in place would spread red over all
    // three pixels, so blue at x 2 shows that the old pixels were read first.
    BitBlt(c.dc(), 1, 0, 3, 1, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(1, 0), kRed);
    EXPECT_EQ(c.At(2, 0), kBlue);
}

TEST(Drawing, TransparentImageLeavesOutTheKeyAndStretches) {
    Canvas src(4, 2);
    PaintSource(src);
    Canvas dst(8, 4, kGrey);
    // At the same size, destination (x, y) takes source (x, y), and key pixels are skipped.
    EXPECT_TRUE(TransparentImage(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 4, 2, kKey));
    EXPECT_EQ(dst.At(1, 0), kRed);
    EXPECT_EQ(dst.At(2, 0), kGrey);  // key: the destination shows through
    EXPECT_EQ(dst.At(3, 1), kBlue);

    // Twice the size: every source pixel covers 2 x 2.
    Canvas big(8, 4, kGrey);
    // From 4 x 2 to 8 x 4, destination (x, y) takes source (x / 2, y / 2). So (3, 3) reads (1, 1),
    // which is red; (4, 0) reads the key at (2, 0); and (6, 1) reads the key at (3, 0).
    EXPECT_TRUE(TransparentImage(big.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 4, 2, kKey));
    EXPECT_EQ(big.At(3, 3), kRed);
    EXPECT_EQ(big.At(4, 0), kGrey);
    EXPECT_EQ(big.At(6, 2), kBlue);
    EXPECT_EQ(big.At(7, 3), kBlue);
    EXPECT_EQ(big.At(6, 1), kGrey);
}

TEST(Drawing, AClipRectangleNarrowsEveryDrawingCall) {
    Canvas src(4, 2);
    PaintSource(src);
    Canvas dst(8, 8, kGrey);
    RECT box{};
    // A fresh context clips to its whole bitmap.
    EXPECT_EQ(GetClipBox(dst.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 8);
    // Clip rectangles intersect cumulatively: (2, 1, 20, 5) and then (0, 0, 7, 8) leave (2, 1, 7,
    // 5).
    EXPECT_EQ(IntersectClipRect(dst.dc(), 2, 1, 20, 5), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(dst.dc(), 0, 0, 7, 8), SIMPLEREGION);
    ASSERT_EQ(GetClipBox(dst.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 7);
    EXPECT_EQ(box.bottom, 5);
    const COLORREF kGreen = RGB(0, 99, 0);
    dst.Fill({0, 0, 8, 8}, kGreen);
    EXPECT_EQ(dst.At(2, 1), kGreen);
    EXPECT_EQ(dst.At(6, 4), kGreen);
    // The clip excludes its right and bottom edges, so x 7 and y 5 stay grey.
    EXPECT_EQ(dst.At(1, 1), kGrey);
    EXPECT_EQ(dst.At(7, 4), kGrey);
    EXPECT_EQ(dst.At(2, 5), kGrey);
    // A keyed copy whose source lies partly outside its bitmap and partly outside the clip.
    EXPECT_TRUE(TransparentImage(dst.dc(), 0, 0, 6, 3, src.dc(), -2, 0, 6, 3, kKey));
    EXPECT_EQ(dst.At(1, 0), kGrey);   // outside the clip
    EXPECT_EQ(dst.At(2, 1), kRed);    // source (0, 1)
    EXPECT_EQ(dst.At(4, 1), kGreen);  // source (2, 1) is the key
    EXPECT_EQ(dst.At(5, 1), kBlue);   // source (3, 1)
    EXPECT_EQ(dst.At(2, 2), kGreen);  // source row 2 does not exist
    // Disjoint or inverted rectangles leave nothing to draw on, for good.
    EXPECT_EQ(IntersectClipRect(dst.dc(), 0, 6, 8, 8), NULLREGION);
    EXPECT_EQ(GetClipBox(dst.dc(), &box), NULLREGION);
    // Once the region is empty, intersecting with the whole canvas does not bring it back.
    EXPECT_EQ(IntersectClipRect(dst.dc(), 0, 0, 8, 8), NULLREGION);
    dst.Fill({0, 0, 8, 8}, kRed);
    // The red fill is clipped away entirely, leaving the earlier green.
    EXPECT_EQ(dst.At(3, 3), kGreen);
    Canvas other(4, 4, kGrey);
    // Left 3 beyond right 1 makes an inverted rectangle, which empties a fresh context's clip.
    EXPECT_EQ(IntersectClipRect(other.dc(), 3, 0, 1, 4), NULLREGION);
    other.Fill({0, 0, 4, 4}, kRed);
    EXPECT_EQ(other.At(2, 2), kGrey);
    // A null context makes both calls report ERROR.
    EXPECT_EQ(GetClipBox(nullptr, &box), ERROR);
    EXPECT_EQ(IntersectClipRect(nullptr, 0, 0, 1, 1), ERROR);
}

TEST(Drawing, TransparentImageTakesABitmapAsSource) {
    gfx::UniqueBitmap image(CreateCompatibleBitmap(nullptr, 2, 1));
    {
        // The context and its selection live only in this block, so the bitmap is deselected
        // before TransparentImage uses it; a bitmap held by one context cannot be selected into
        // another.
        gfx::UniqueDC dc(CreateCompatibleDC(nullptr));
        gfx::Selection s(dc.get(), image.get());
        SetPixel(dc.get(), 0, 0, kKey);
        SetPixel(dc.get(), 1, 0, kBlue);
    }
    Canvas dst(2, 1, kGrey);
    // The bitmap handle is passed where the other tests pass a context.
    EXPECT_TRUE(TransparentImage(dst.dc(), 0, 0, 2, 1, image.get(), 0, 0, 2, 1, kKey));
    EXPECT_EQ(dst.At(0, 0), kGrey);
    EXPECT_EQ(dst.At(1, 0), kBlue);
    // A negative source width is refused.
    EXPECT_FALSE(TransparentImage(dst.dc(), 0, 0, 2, 1, image.get(), 0, 0, -2, 1, kKey));
}

TEST(Drawing, FillRectFillsHalfOpenRectanglesAndIgnoresInvertedOnes) {
    Canvas c(5, 5, kGrey);
    gfx::UniqueBrush red(CreateSolidBrush(kRed));
    RECT r{1, 1, 3, 3};
    // Half-open: the right and bottom edges are not filled, so (1, 1) to (2, 2) turn red and (3,
    // 3) stays grey.
    EXPECT_TRUE(FillRect(c.dc(), &r, red.get()));
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(3, 3), kGrey);
    RECT inverted{4, 4, 0, 0};
    // Left beyond right and top below bottom: nothing is filled.
    FillRect(c.dc(), &inverted, red.get());
    EXPECT_EQ(c.At(0, 0), kGrey);
    // Coordinates near the 32-bit limits must clip to the canvas; with top -5 and bottom 1, only
    // row 0 is covered.
    RECT huge{-2000000000, -5, 2000000000, 1};
    FillRect(c.dc(), &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(c.At(4, 0), RGB(255, 255, 255));
    EXPECT_EQ(c.At(4, 1), kGrey);
}

TEST(Drawing, ObjectsAreCountedAndDeletedWhenFreed) {
    // Counts are compared against a snapshot rather than zero, since objects may already be alive.
    const gfx::LiveObjects before = gfx::LiveObjectCounts();
    HBITMAP b = CreateCompatibleBitmap(nullptr, 3, 3);
    HBRUSH br = CreateSolidBrush(kRed);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(gfx::LiveObjectCounts().bitmaps, before.bitmaps + 1);
    EXPECT_EQ(gfx::LiveObjectCounts().brushes, before.brushes + 1);
    EXPECT_EQ(gfx::LiveObjectCounts().dcs, before.dcs + 1);

    // Deleted while selected: it stays usable by the context until released.
    HGDIOBJ old = SelectObject(dc, b);
    // SelectObject returns the context's previous bitmap, which is needed later to deselect b.
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(DeleteObject(b));
    // Still counted, because the context keeps the deleted bitmap alive.
    EXPECT_EQ(gfx::LiveObjectCounts().bitmaps, before.bitmaps + 1);
    EXPECT_EQ(GetObjectW(b, 0, nullptr), 0);  // the handle itself is dead
    SelectObject(dc, old);
    // Deselecting frees the deleted bitmap, and the count returns to the snapshot.
    EXPECT_EQ(gfx::LiveObjectCounts().bitmaps, before.bitmaps);

    EXPECT_TRUE(DeleteObject(br));
    // A second delete of the same handle fails.
    EXPECT_FALSE(DeleteObject(br));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock: ignored
    EXPECT_TRUE(DeleteDC(dc));
    // Deleting the same context twice fails the second time.
    EXPECT_FALSE(DeleteDC(dc));
    const gfx::LiveObjects after = gfx::LiveObjectCounts();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.brushes, before.brushes);
    EXPECT_EQ(after.dcs, before.dcs);
}

TEST(Drawing, ABitmapIsSelectedIntoOneContextAtATime) {
    gfx::UniqueBitmap b(CreateCompatibleBitmap(nullptr, 2, 2));
    gfx::UniqueDC one(CreateCompatibleDC(nullptr));
    gfx::UniqueDC two(CreateCompatibleDC(one.get()));
    // Declared after one and b, the Selection is destroyed first, so b is deselected before the
    // context and bitmap are freed.
    gfx::Selection first(one.get(), b.get());
    EXPECT_TRUE(first.ok());
    // A second context cannot take a bitmap held by the first; the null return means the selection
    // was refused.
    EXPECT_EQ(SelectObject(two.get(), b.get()), nullptr);
}

TEST(Drawing, BitmapSizesAndLimits) {
    // One plane at 16 bits per pixel, with no initial bits.
    gfx::UniqueBitmap b(CreateBitmap(7, 3, 1, 16, nullptr));
    BITMAP info{};
    ASSERT_EQ(GetObjectW(b.get(), sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 16);
    EXPECT_EQ(gfxtest::BitmapPixel(b.get(), 6, 2), RGB(0, 0, 0));  // new bitmaps are black
    // Negative sizes and sizes too large in width or in total area are refused, while 0 x 0 is
    // allowed.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 1), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 16384, 16384), nullptr);
    gfx::UniqueBitmap empty(CreateCompatibleBitmap(nullptr, 0, 0));
    EXPECT_TRUE(empty);
    Canvas c(2, 2, kGrey);
    // Drawing from an empty bitmap succeeds and changes nothing.
    EXPECT_TRUE(TransparentImage(c.dc(), 0, 0, 2, 2, empty.get(), 0, 0, 2, 2, kKey));
    EXPECT_EQ(c.At(0, 0), kGrey);
}

TEST(Drawing, DeviceCapsAndPng) {
    Canvas c(3, 2, kRed);
    // A null context also reports 96 dots per inch.
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
    // HORZRES is the width of the bitmap selected into the memory context.
    EXPECT_EQ(GetDeviceCaps(c.dc(), HORZRES), 3);
    // One pixel of its own in a corner, so that a flipped, mirrored or channel-swapped file shows.
    SetPixel(c.dc(), 2, 1, kBlue);
    const auto path =
        std::filesystem::temp_directory_path() / ("tovrel-gfx-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(gfx::SaveDCAsPng(c.dc(), path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    // Reads the file back with Qt's PNG reader, so a decoder separate from the writer checks it.
    const QImage png(QString::fromStdString(path.string()), "PNG");
    std::filesystem::remove(path);
    ASSERT_EQ(png.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const QRgb p = png.pixel(x, y);
            EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), x == 2 && y == 1 ? kBlue : kRed) << x << ", " << y;
            // Every pixel must be fully opaque in the saved file.
            EXPECT_EQ(qAlpha(p), 255) << x << ", " << y;
        }
    }
}

}  // namespace
