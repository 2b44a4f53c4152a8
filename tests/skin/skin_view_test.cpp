// The item's drawing: each part checked by pixels at known places on a small test skin.
#include <gtest/gtest.h>

#include <string>

#include "GfxTestSupport.h"
#include "SkinFixture.h"
#include "platform/text.h"
#include "skin/SkinLoader.h"
#include "skin/SkinView.h"

using namespace skintest;
using gfxtest::Canvas;

namespace {

// The colour of the background capture, which must show wherever the skin's background is
// transparent.
const COLORREF kBackdrop = RGB(10, 20, 30);
const COLORREF kGrey = Ref(kBackground);
// The title colour matches the one the loader test reads from the default skin.
const COLORREF kTitleInk = RGB(255, 255, 200);
const COLORREF kTimeInk = RGB(255, 255, 255);

class SkinViewTest : public ::testing::Test {
protected:
    void SetUp() override { Load(SkinSpec{}); }

    // Writes and loads the skin, binds the view with no window handles, and gives it a 160 x 80
    // capture filled with kBackdrop; the capture's size is the item's size in the default skin.
    void Load(const SkinSpec& spec) {
        folder.WriteBitmap();
        folder.WriteSkin("t.xml", spec);
        LoadSkin(layout, kSkinsFolder, u"t.xml");
        view.Bind(layout, nullptr, nullptr);
        // The background capture: a plain colour, seen where the skin's background is keyed.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(dc, 160, 80);
        SelectObject(dc, b);
        RECT all{0, 0, 160, 80};
        gfx::UniqueBrush brush(CreateSolidBrush(kBackdrop));
        FillRect(dc, &all, brush.get());
        view.StoreBackgroundCache(dc, b);
    }

    void Draw() { view.DrawItem(canvas.dc(), layout.BackgroundRect()); }
    COLORREF At(int x, int y) const { return canvas.At(x, y); }

    SkinFolder folder;
    SkinLayout layout;
    SkinView view;
    // The canvas starts almost black, so any pixel the view leaves alone can be told apart from
    // the colours it draws.
    Canvas canvas{160, 80, RGB(1, 1, 1)};
};

TEST_F(SkinViewTest, ComposesBackgroundButtonsAndCapture) {
    Draw();
    EXPECT_EQ(At(100, 70), kGrey);
    EXPECT_EQ(At(5, 77), kBackdrop);          // keyed rows show the capture
    EXPECT_EQ(At(55, 5), Ref(kPlaylistOff));  // playlist button always
    EXPECT_EQ(At(15, 5), Ref(kStopOn));       // stopped at start
    EXPECT_EQ(At(5, 5), kGrey);
    EXPECT_EQ(At(35, 5), kGrey);
}

// The five transport buttons are 10 pixels wide and sit side by side from x 0, so each slot is
// sampled at its centre column slot * 10 + 5, row 5.
TEST_F(SkinViewTest, PlayStateAndHeldButtonImages) {
    // Columns of play, stop, pause, previous and next.
    const COLORREF lit[] = {Ref(kPlayOn), Ref(kStopOn), Ref(kPauseOn), Ref(kPrevOn), Ref(kNextOn)};
    const struct {
        PlayState state;
        int pressed;
        int stateSlot;
        int heldSlot;  // -1 none
    } cases[] = {
        {PlayState::Stopped, PRESSED_NONE, 1, -1}, {PlayState::Playing, PRESSED_NONE, 0, -1},
        {PlayState::Paused, PRESSED_NONE, 2, -1},  {PlayState::Playing, PRESSED_PREVIOUS, 0, 3},
        {PlayState::Stopped, PRESSED_NEXT, 1, 4},  {static_cast<PlayState>(7), PRESSED_NONE, -1, -1}};
    for (const auto& c : cases) {
        // The trace encodes both inputs in one number: state * 100 + pressed.
        SCOPED_TRACE(static_cast<int>(c.state) * 100 + c.pressed);
        view.SetPlayState(c.state);
        view.pressedControl = c.pressed;
        Draw();
        for (int slot = 0; slot < 5; ++slot) {
            const bool on = slot == c.stateSlot || slot == c.heldSlot;
            EXPECT_EQ(At(slot * 10 + 5, 5), on ? lit[slot] : kGrey) << slot;
        }
    }
}

// Each bar is 60 columns wide and fills from its right edge: the first filled column is 60 - 60 *
// level / 100, with levels clamped to 0..100; for example, 50 gives 30, 10 gives 54, 150 fills
// from column 0 and -20 fills nothing.
TEST_F(SkinViewTest, LevelBarsGrowLeftFromTheRightEdge) {
    const COLORREF left = RGB(255, 128, 0), right = RGB(0, 128, 255);
    const struct {
        int l, r;
        int leftStart, rightStart;  // first filled column (60 = none)
    } cases[] = {{0, 0, 60, 60}, {50, 10, 30, 54}, {100, 150, 0, 0}, {150, -20, 0, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.l * 1000 + c.r);
        view.SetLevels(0, c.l);
        view.SetLevels(1, c.r);
        Draw();
        if (c.leftStart > 0) {
            EXPECT_EQ(At(c.leftStart - 1, 46), kGrey);
        }
        if (c.leftStart < 60) {
            EXPECT_EQ(At(c.leftStart, 45), left);
            EXPECT_EQ(At(59, 48), left);
        }
        // Row 49 lies just below the left bar's 4 rows, which start at row 45.
        EXPECT_EQ(At(30, 49), kGrey);  // the left bar is 4 rows high
        if (c.rightStart < 60) {
            EXPECT_EQ(At(c.rightStart, 52), right);
            EXPECT_EQ(At(59, 55), right);  // the right bar takes the left bar's height
        } else {
            EXPECT_EQ(At(59, 53), kGrey);
        }
        EXPECT_EQ(At(30, 56), kGrey);
    }
}

TEST_F(SkinViewTest, SliderAtStartEndAndMiddle) {
    const struct {
        int position;
        LONG thumbLeft;
    } cases[] = {{0, 0}, {1000, 80}, {500, 47}};
    // The duration is set once; each case only moves the position, and the thumb keeps its 10 x 8
    // size with its top at row 30.
    view.SetDuration(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        view.SetPosition(c.position);
        Draw();
        EXPECT_EQ(view.thumbRect.left, c.thumbLeft);
        EXPECT_EQ(view.thumbRect.right, c.thumbLeft + 10);
        EXPECT_EQ(view.thumbRect.top, 30);
        EXPECT_EQ(view.thumbRect.bottom, 38);
        EXPECT_EQ(At(c.thumbLeft + 5, 34), Ref(kThumbOff));
        // Elapsed part of the track in the time colour, the rest untouched.
        if (c.thumbLeft > 0) {
            EXPECT_EQ(At(c.thumbLeft - 1, 31), kTimeInk);
            EXPECT_EQ(At(0, 37), kTimeInk);
        }
        EXPECT_EQ(At(c.thumbLeft + 11, 31), kGrey);
    }
    EXPECT_EQ(At(99, 31), kGrey);
}

TEST_F(SkinViewTest, DraggedThumbFollowsThePenWithoutFill) {
    view.SetDuration(1000);
    view.SetPosition(1000);
    Draw();
    // While the thumb is held, the view draws it at whatever thumbRect holds, using its "on" image
    // and with no elapsed fill behind it.
    view.pressedControl = PRESSED_THUMB;
    view.thumbRect = RECT{33, 30, 43, 38};
    Draw();
    EXPECT_EQ(At(38, 34), Ref(kThumbOn));
    EXPECT_EQ(At(10, 31), kGrey);
    EXPECT_EQ(At(85, 34), kGrey);
}

// With a duration of 0 the track and thumb are not drawn and thumbRect keeps its last value, while
// levels, buttons and the knob still are.
TEST_F(SkinViewTest, ZeroDurationDrawsNoSliderButEverythingElse) {
    view.SetDuration(1000);
    view.SetPosition(500);
    Draw();
    const RECT before = view.thumbRect;
    view.SetDuration(0);
    view.SetLevels(0, 100);
    view.SetPlayState(PlayState::Playing);
    Draw();
    EXPECT_EQ(view.thumbRect.left, before.left);
    // Every third column of the track row must show the plain background, with no thumb and no
    // fill.
    for (int x = 0; x < 100; x += 3) {
        EXPECT_EQ(At(x, 34), kGrey) << x;
    }
    EXPECT_EQ(At(10, 46), RGB(255, 128, 0));
    EXPECT_EQ(At(5, 5), Ref(kPlayOn));
    EXPECT_EQ(At(view.knobRect.left + 4, view.knobRect.top + 4), Ref(kKnobOff));
}

TEST_F(SkinViewTest, KnobMovesAlongTheDial) {
    // Centre (135, 55), radius 15, full volume at -45 degrees, none at 225; knob 8 x 8.
    const struct {
        int volume;
        RECT knob;
    } cases[] = {{50, {131, 36, 139, 44}}, {0, {121, 61, 129, 69}}, {100, {141, 61, 149, 69}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        view.SetVolume(c.volume);
        Draw();
        EXPECT_EQ(view.knobRect.left, c.knob.left);
        EXPECT_EQ(view.knobRect.top, c.knob.top);
        EXPECT_EQ(view.knobRect.right, c.knob.right);
        EXPECT_EQ(view.knobRect.bottom, c.knob.bottom);
        if (c.knob.bottom <= 76) {
            EXPECT_EQ(At(c.knob.left + 4, c.knob.top + 4), Ref(kKnobOff));
            EXPECT_EQ(At(c.knob.left, c.knob.top), kGrey);  // the knob image's keyed corner
        }
    }
    view.SetVolume(50);
    view.pressedControl = PRESSED_KNOB;
    Draw();
    // A held knob is drawn with its "on" image at the same place.
    EXPECT_EQ(At(135, 40), Ref(kKnobOn));
    // Beyond the arc the volume is pinned.
    view.SetVolume(130);
    Draw();
    EXPECT_EQ(view.GetVolume(), 100);
    view.SetVolume(-5);
    Draw();
    EXPECT_EQ(view.GetVolume(), 0);
}

// With the angles swapped the dial runs the other way; the volume must still read back unchanged,
// and 50, being the midpoint, lands at the same spot.
TEST_F(SkinViewTest, AClockwiseDialKeepsItsVolume) {
    layout.volumeDial.startAngle = 225;
    layout.volumeDial.endAngle = -45;
    view.SetVolume(30);
    Draw();
    EXPECT_EQ(view.GetVolume(), 30);
    view.SetVolume(50);
    Draw();
    EXPECT_EQ(view.knobRect.left, 131);
    EXPECT_EQ(view.knobRect.top, 36);
}

TEST_F(SkinViewTest, ScrollingTitleAdvancesOneCharacterPerDraw) {
    // A scrolling title gets leading spaces, so the text starts off to the right; the one visible
    // letter must be the last character.
    view.SetScrollingTitle(u"W");
    view.SetScrollOffset(0);
    ASSERT_TRUE(view.scrolling);
    const std::u16string title = view.titleText;
    ASSERT_GT(title.size(), 1u);
    EXPECT_EQ(title.back(), u'W');
    EXPECT_EQ(title.find_first_not_of(u' '), title.size() - 1);

    const RECT area = layout.titleFont.rect;
    std::vector<LONG> lefts;
    // Each draw advances the offset by one; after title.size() + 1 draws it has passed the end and
    // wrapped back to 0.
    for (std::size_t i = 0; i <= title.size(); ++i) {
        EXPECT_EQ(view.scrollOffset, int(i));
        Draw();
        // The ink bounds are the non-background pixels in the title area; a draw with no ink there
        // is skipped.
        const RECT ink = canvas.BoundsNot(kGrey, area);
        if (ink.right > ink.left) {
            lefts.push_back(ink.left);
        }
    }
    EXPECT_EQ(view.scrollOffset, 0);  // past the end: starts over
    // While the leading spaces scroll out, the letter moves left by one space each draw.
    ASSERT_GE(lefts.size(), 4u);
    // The step is the width of one space, and every later step must match it within one pixel.
    const LONG step = lefts[0] - lefts[1];
    EXPECT_GT(step, 0);
    for (std::size_t i = 1; i + 1 < lefts.size(); ++i) {
        EXPECT_NEAR(lefts[i] - lefts[i + 1], step, 1) << i;
    }
}

TEST_F(SkinViewTest, StillTitleIsCentred) {
    // Setting the text directly, without SetScrollingTitle, leaves scrolling off, so the text is
    // drawn centred and the offset stays 0.
    text::Copy(view.titleText, MAX_PATH, u"II");
    Draw();
    const RECT area = layout.titleFont.rect;
    const RECT ink = canvas.BoundsNot(kGrey, area);
    EXPECT_NEAR((ink.left + ink.right) / 2, (area.left + area.right) / 2, 2);
    EXPECT_EQ(view.scrollOffset, 0);
    // ResetTitle must put back DefaultCaption.
    view.ResetTitle();
    EXPECT_EQ(std::u16string(view.titleText), DefaultCaption);
}

TEST_F(SkinViewTest, TimeTextAndDisplay) {
    const struct {
        int seconds;
        const char16_t* text;
    } cases[] = {{0, u"00:00:00"},    {59, u"00:00:59"},    {3600, u"01:00:00"},
                 {3725, u"01:02:05"}, {36000, u"10:00:00"}, {360000, u"100:00:00"}};
    for (const auto& c : cases) {
        view.SetElapsed(c.seconds);
        EXPECT_EQ(std::u16string(view.timeText), c.text);
    }
    view.SetElapsed(3725);
    Draw();
    const RECT area = layout.timeFont.rect;
    const RECT ink = canvas.BoundsNot(kGrey, area);
    EXPECT_GT(ink.right - ink.left, 20);
    EXPECT_NEAR((ink.left + ink.right) / 2, (area.left + area.right) / 2, 3);
    EXPECT_LT(ink.top - area.top, 5);  // at the top of its area
}

// With no bitmap there are no images, so the capture shows through where the background and
// buttons would be, while the level fill is still drawn.
TEST_F(SkinViewTest, AMissingBitmapDrawsNoImagesButTheRest) {
    SkinSpec spec;
    spec.bmp = "none.bmp";
    Load(spec);
    view.SetLevels(0, 100);
    view.SetPlayState(PlayState::Playing);
    Draw();
    EXPECT_EQ(At(5, 5), kBackdrop);
    EXPECT_EQ(At(100, 70), kBackdrop);
    EXPECT_EQ(At(10, 46), RGB(255, 128, 0));
}

// A playing frame painted through a clip (as the window's paint of the level bars, or of the
// time, title and track each second) shows exactly the pixels of the whole frame there, leaves
// everything outside alone, and advances the title as a whole draw does.
TEST_F(SkinViewTest, AClippedPaintShowsTheWholeFramesPixels) {
    view.SetPlayState(PlayState::Playing);
    view.SetLevels(0, 70);
    view.SetLevels(1, 40);
    view.SetElapsed(3725);
    view.SetDuration(200000);
    view.SetPosition(90000);
    view.SetVolume(60);
    view.SetScrollingTitle(u"Morning Chords");
    // The reference frame is drawn at offset 3, and each clipped draw below is reset to 3 first so
    // that it paints the same title position.
    const int offset = 3;
    view.SetScrollOffset(offset);
    Draw();
    const RECT level = layout.elements[LevelArea].placement;
    const RECT title = layout.titleFont.rect;
    const RECT time = layout.timeFont.rect;
    // The clips are the level area, the title, the time, the whole item, and a rectangle that runs
    // past the canvas's right edge.
    const RECT clips[] = {level, title, time, RECT{0, 0, 160, 80}, RECT{150, 0, 400, 5}};
    for (const RECT& clip : clips) {
        const COLORREF kUntouched = RGB(3, 4, 5);
        Canvas target(160, 80, kUntouched);
        IntersectClipRect(target.dc(), clip.left, clip.top, clip.right, clip.bottom);
        view.SetScrollOffset(offset);
        view.DrawItem(target.dc(), layout.BackgroundRect());
        // A clipped paint must still advance the title by one, the same as a full draw.
        EXPECT_EQ(view.scrollOffset, offset + 1);
        int differing = 0, outside = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 160; ++x) {
                const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                if (in && target.At(x, y) != At(x, y)) {
                    ++differing;
                }
                if (!in && target.At(x, y) != kUntouched) {
                    ++outside;
                }
            }
        }
        EXPECT_EQ(differing, 0) << clip.left << "," << clip.top;
        EXPECT_EQ(outside, 0) << clip.left << "," << clip.top;
    }
}

// A view with no bound skin draws only a capture it does not have yet; binding an empty layout
// then leaves a zero-size rectangle and no title area.
TEST(SkinViewUnbound, DrawsOnlyTheCaptureBeforeAnySkin) {
    SkinView view;
    Canvas target(20, 20, RGB(7, 7, 7));
    view.DrawItem(target.dc(), RECT{0, 0, 20, 20});
    EXPECT_EQ(target.At(3, 3), RGB(0, 0, 0));  // a new composition with no capture is black
    SkinLayout empty;
    view.Bind(empty, nullptr, nullptr);
    view.DrawItem(target.dc(), empty.BackgroundRect());  // empty rectangle: nothing at all
    view.SetScrollingTitle(u"x");                        // no title area: no spaces, still scrolls
    EXPECT_TRUE(view.scrolling);
    EXPECT_EQ(std::u16string(view.titleText), u"x");
}

}  // namespace
