// Fonts and DrawTextW: sizes, alignment, clipping, background mode, measuring.
#include <gtest/gtest.h>

#include <string>

#include "GfxTestSupport.h"

using gfxtest::Canvas;

namespace {

const COLORREF kBack = RGB(0, 0, 0);
const COLORREF kInk = RGB(255, 255, 255);

// Copies at most LF_FACESIZE - 1 characters, so the zeroed last element stays the terminator.
gfx::UniqueFont MakeFont(LONG height, const char16_t* face = u"DejaVu Sans", LONG weight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfQuality = NONANTIALIASED_QUALITY;  // crisp pixels for exact checks
    lf.lfPitchAndFamily = FF_SWISS;
    for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) {
        lf.lfFaceName[i] = face[i];
    }
    return gfx::UniqueFont(CreateFontIndirectW(&lf));
}

// Draws text in rect with format on a fresh canvas; returns the box of inked pixels.
RECT Ink(const char16_t* text, RECT rect, UINT format, LONG height = -16,
         const char16_t* face = u"DejaVu Sans") {
    // The canvas size matches the bounds passed to BoundsNot.
    Canvas c(200, 60, kBack);
    gfx::UniqueFont font = MakeFont(height, face);
    gfx::Selection s(c.dc(), font.get());
    SetTextColor(c.dc(), kInk);
    SetBkMode(c.dc(), TRANSPARENT);
    DrawTextW(c.dc(), text, -1, &rect, format);
    // BoundsNot returns the box of pixels that differ from the background; the tests read a right
    // edge of 0 as nothing drawn.
    return c.BoundsNot(kBack, {0, 0, 200, 60});
}

TEST(Text, NegativeHeightIsTheCharacterHeight) {
    const RECT small = Ink(u"H", {0, 0, 200, 60}, DT_SINGLELINE, -10);
    const RECT large = Ink(u"H", {0, 0, 200, 60}, DT_SINGLELINE, -30);
    const int hs = small.bottom - small.top, hl = large.bottom - large.top;
    // A capital's height is about 0.73 of the em in DejaVu Sans.
    EXPECT_NEAR(hs, 7, 2);
    // At -30, 0.73 x 30 is about 22.
    EXPECT_NEAR(hl, 22, 2);
    LOGFONTW back{};
    gfx::UniqueFont f = MakeFont(-11);
    ASSERT_EQ(GetObjectW(f.get(), sizeof back, &back), int(sizeof back));
    // GetObjectW returns the record as created, with the negative height kept.
    EXPECT_EQ(back.lfHeight, -11);
}

TEST(Text, AlignmentFlagsPlaceTheText) {
    const RECT area{20, 10, 180, 50};
    const RECT left = Ink(u"Hi", area, DT_SINGLELINE | DT_LEFT);
    const RECT centre = Ink(u"Hi", area, DT_SINGLELINE | DT_CENTER);
    const RECT right = Ink(u"Hi", area, DT_SINGLELINE | DT_RIGHT);
    const RECT middle = Ink(u"Hi", area, DT_SINGLELINE | DT_VCENTER);
    // Small tolerances allow for the glyphs' side bearings and the space above a capital.
    EXPECT_LT(left.left - area.left, 4);
    EXPECT_LT(area.right - right.right, 4);
    // The ink is centred within 2 pixels of the area's centre, x 100.
    EXPECT_NEAR((centre.left + centre.right) / 2, (area.left + area.right) / 2, 2);
    EXPECT_LT(left.top - area.top, 6);
    // DT_VCENTER centres the ink on the area's middle row, y 30.
    EXPECT_NEAR((middle.top + middle.bottom) / 2, (area.top + area.bottom) / 2, 3);
}

TEST(Text, ClipsToTheRectangleUnlessToldNotTo) {
    const RECT area{10, 10, 30, 30};
    // Eight W's are far wider than the 20-pixel area.
    const RECT clipped = Ink(u"WWWWWWWW", area, DT_SINGLELINE);
    EXPECT_GE(clipped.left, area.left);
    EXPECT_LE(clipped.right, area.right);
    const RECT unclipped = Ink(u"WWWWWWWW", area, DT_SINGLELINE | DT_NOCLIP);
    // Without clipping, the text runs more than 20 pixels past the right edge.
    EXPECT_GT(unclipped.right, area.right + 20);
}

TEST(Text, TextOutsideTheClipDrawsNothingAndKeepsItsHeight) {
    Canvas c(100, 60, kBack);
    gfx::UniqueFont font = MakeFont(-12);
    gfx::Selection s(c.dc(), font.get());
    SetTextColor(c.dc(), kInk);
    SetBkMode(c.dc(), OPAQUE);
    const struct {
        const char16_t* text;
        UINT format;
    } cases[] = {{u"Wide", DT_SINGLELINE}, {u"a\nb\nc", DT_CENTER}, {u"a\nb", DT_SINGLELINE | DT_VCENTER}};
    for (const auto& k : cases) {
        RECT measure{0, 0, 100, 60};
        // The height measured on c is the value each clipped draw below must return.
        const int height = DrawTextW(c.dc(), k.text, -1, &measure, k.format | DT_CALCRECT);
        Canvas other(100, 60, kBack);
        gfx::Selection s2(other.dc(), font.get());
        // Only rows 40 to 59 of other can be drawn on.
        IntersectClipRect(other.dc(), 0, 40, 100, 60);
        RECT above{0, 0, 100, 40};
        // The rectangle lies entirely above the clip and gets nothing, yet the return value is
        // still the full text height.
        EXPECT_EQ(DrawTextW(other.dc(), k.text, -1, &above, k.format), height);
        EXPECT_EQ(other.BoundsNot(kBack, {0, 0, 100, 60}).right, 0);  // not even the opaque fill
        // This rectangle crosses the clip, so the part below row 40 must show.
        RECT across{0, 30, 100, 60};
        EXPECT_EQ(DrawTextW(other.dc(), k.text, -1, &across, k.format), height);
        EXPECT_GT(other.BoundsNot(kBack, {0, 40, 100, 60}).right, 0);
    }
}

TEST(Text, CalcRectMeasuresWithoutDrawing) {
    Canvas c(50, 50, kBack);
    gfx::UniqueFont font = MakeFont(-12);
    gfx::Selection s(c.dc(), font.get());
    // The rectangles start with zero size; DT_CALCRECT grows right and bottom to fit the text.
    RECT one{5, 5, 5, 5}, three{5, 5, 5, 5}, lines{0, 0, 0, 0};
    const int h = DrawTextW(c.dc(), u"W", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(c.dc(), u"WWW", -1, &three, DT_CALCRECT | DT_SINGLELINE);
    // A line is taller than the 12-pixel character height.
    EXPECT_GT(h, 11);
    EXPECT_EQ(one.bottom - one.top, h);
    EXPECT_NEAR(three.right - three.left, 3 * (one.right - one.left), 2);
    // Without DT_SINGLELINE, the newline makes two lines of height h each.
    EXPECT_EQ(DrawTextW(c.dc(), u"a\nb", -1, &lines, DT_CALCRECT), 2 * h);
    EXPECT_EQ(c.BoundsNot(kBack, {0, 0, 50, 50}).right, 0);  // nothing drawn
    SIZE extent{};
    EXPECT_TRUE(GetTextExtentPoint32W(c.dc(), u"WWW", 3, &extent));
    // GetTextExtentPoint32W gives the same width as DT_CALCRECT.
    EXPECT_EQ(extent.cx, three.right - three.left);
}

TEST(Text, PrefixMarksAreHiddenUnlessNoPrefix) {
    Canvas c(10, 10);
    gfx::UniqueFont font = MakeFont(-12);
    gfx::Selection s(c.dc(), font.get());
    RECT amp{0, 0, 0, 0}, doubled{0, 0, 0, 0}, raw{0, 0, 0, 0};
    DrawTextW(c.dc(), u"&", -1, &amp, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(c.dc(), u"&&", -1, &doubled, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(c.dc(), u"&&", -1, &raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // When prefixes are read, && shows as a single ampersand, so it measures the same as one &
    // with prefixes off.
    EXPECT_EQ(doubled.right, amp.right);
    // With DT_NOPREFIX, both ampersands are drawn.
    EXPECT_GT(raw.right, amp.right);
}

TEST(Text, OpaqueModeFillsBehindTheText) {
    Canvas c(100, 30, kBack);
    gfx::UniqueFont font = MakeFont(-12);
    gfx::Selection s(c.dc(), font.get());
    SetBkColor(c.dc(), RGB(0, 0, 200));
    // OPAQUE is also the context's starting mode, which is the value returned here.
    EXPECT_EQ(SetBkMode(c.dc(), OPAQUE), OPAQUE);
    RECT r{0, 0, 100, 30};
    DrawTextW(c.dc(), u"i", -1, &r, DT_SINGLELINE);
    // The opaque fill starts at the text's left edge at x 0, in blue.
    EXPECT_EQ(c.At(0, 1), RGB(0, 0, 200));
    // Far to the right of the short text nothing changes, so the fill covers the text's extent,
    // not the whole rectangle.
    EXPECT_EQ(c.At(90, 1), kBack);
}

TEST(Text, AMissingFaceFallsBackToAnotherFont) {
    const RECT drawn = Ink(u"Hello", {0, 0, 200, 60}, DT_SINGLELINE, -16, u"No Such Face 42");
    // Another font still draws the word at a usable size.
    EXPECT_GT(drawn.right - drawn.left, 20);
    EXPECT_GT(drawn.bottom - drawn.top, 8);
}

TEST(Text, ContextStateSettersReturnThePreviousValues) {
    Canvas c(1, 1);
    // A new context starts with black text.
    EXPECT_EQ(SetTextColor(c.dc(), RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(c.dc(), RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkMode(c.dc(), TRANSPARENT), OPAQUE);
    // 7 is not a valid mode, and the call returns 0.
    EXPECT_EQ(SetBkMode(c.dc(), 7), 0);
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    // A null context and a null rectangle give 0.
    EXPECT_EQ(DrawTextW(nullptr, u"x", -1, nullptr, 0), 0);
}

}  // namespace
