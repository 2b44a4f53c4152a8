// The pen handlers over a hand-made layout: which control a tap hits, what the view sends, and
// how drags move the thumb and the knob.
#include <gtest/gtest.h>

#include <vector>

#include "shell/SkinInteraction.h"

namespace {

// Each callback bound to the view appends here, commands on one list and seek targets in
// milliseconds on the other, so a case compares exactly what a tap or drag sent.
struct Recorded {
    std::vector<int> commands;
    std::vector<int> seeks;
};

class PenTest : public ::testing::Test {
protected:
    // The transport buttons get equal hit and placement rectangles, ten pixels wide and twenty
    // apart, so taps at x 5, 25, 45, 65 or 85 with y 5 land on play, stop, pause, previous or
    // next.
    PenTest() {
        const RECT buttons[] = {
            {0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}, {80, 0, 90, 10}};
        for (int id = PlayButton; id <= NextButton; ++id) {
            layout.elements[id].hitRect = buttons[id];
            layout.elements[id].placement = buttons[id];
        }
        layout.elements[PositionTrack].placement = {0, 40, 100, 50};
        layout.elements[PositionThumb].placement = {0, 40, 10, 50};
        layout.elements[PlaylistButton].placement = {100, 0, 110, 10};
        // The hit rectangle of the playlist button is not where it is tapped.
        layout.elements[PlaylistButton].hitRect = {200, 0, 210, 10};
        // Bind routes the view's commands and seeks into got, which each case clears with got = {}
        // before it taps.
        view.Bind(
            layout, [this](PlayerCommand c) { got.commands.push_back(c); },
            [this](int ms) { got.seeks.push_back(ms); });
        // The duration is the span a thumb drag maps onto, so the far end of the track seeks to
        // 10000 ms.
        view.duration = 10000;
    }
    // As a draw leaves them.
    void Drawn() {
        // The thumb and knob are hit through these view rectangles rather than through the layout,
        // so a test that skips Drawn cannot hit them.
        view.thumbRect = {0, 40, 10, 50};
        view.knobRect = {120, 20, 128, 28};
    }

    SkinLayout layout;
    SkinView view;
    Recorded got;
};

TEST_F(PenTest, TapsOnTheTransportAndHeldControls) {
    Drawn();
    // A button whose action does not fit the current state returns false and sends nothing, as
    // play while playing and stop while stopped show.
    const struct {
        const char* name;
        PlayState playState;
        int x, y;
        bool redraw;
        std::vector<int> commands;
        PlayState playStateAfter;
        int pressed;
    } cases[] = {
        {"play while stopped", PlayState::Stopped, 5, 5, true, {CMD_PLAY}, PlayState::Playing, PRESSED_NONE},
        {"play while paused resumes",
         PlayState::Paused,
         5,
         5,
         true,
         {CMD_RESUME},
         PlayState::Playing,
         PRESSED_NONE},
        {"play while playing does nothing",
         PlayState::Playing,
         5,
         5,
         false,
         {},
         PlayState::Playing,
         PRESSED_NONE},
        {"edges count as inside",
         PlayState::Stopped,
         10,
         10,
         true,
         {CMD_PLAY},
         PlayState::Playing,
         PRESSED_NONE},
        {"stop while playing", PlayState::Playing, 25, 5, true, {CMD_STOP}, PlayState::Stopped, PRESSED_NONE},
        {"stop while paused", PlayState::Paused, 25, 5, true, {CMD_STOP}, PlayState::Stopped, PRESSED_NONE},
        {"stop while stopped", PlayState::Stopped, 25, 5, false, {}, PlayState::Stopped, PRESSED_NONE},
        {"pause while playing",
         PlayState::Playing,
         45,
         5,
         true,
         {CMD_PAUSE},
         PlayState::Paused,
         PRESSED_NONE},
        {"pause while stopped", PlayState::Stopped, 45, 5, false, {}, PlayState::Stopped, PRESSED_NONE},
        {"previous waits for the pen-up",
         PlayState::Playing,
         65,
         5,
         true,
         {},
         PlayState::Playing,
         PRESSED_PREVIOUS},
        {"next waits for the pen-up", PlayState::Stopped, 85, 5, true, {}, PlayState::Stopped, PRESSED_NEXT},
        {"thumb where it was drawn", PlayState::Playing, 5, 45, true, {}, PlayState::Playing, PRESSED_THUMB},
        {"knob where it was drawn", PlayState::Playing, 124, 24, true, {}, PlayState::Playing, PRESSED_KNOB},
        {"playlist button at its placement",
         PlayState::Stopped,
         105,
         5,
         true,
         {CMD_PLAYLISTS},
         PlayState::Stopped,
         PRESSED_PLAYLIST},
        {"playlist button's hit rectangle is not used",
         PlayState::Stopped,
         205,
         5,
         false,
         {},
         PlayState::Stopped,
         PRESSED_NONE},
        {"nothing", PlayState::Stopped, 150, 55, false, {}, PlayState::Stopped, PRESSED_NONE},
    };
    for (const auto& c : cases) {
        view.playState = c.playState;
        // State, held control and record are reset for every row, so no row depends on the one
        // before it.
        view.pressedControl = PRESSED_NONE;
        got = {};
        EXPECT_EQ(OnPenDown(view, c.x, c.y), c.redraw) << c.name;
        EXPECT_EQ(got.commands, c.commands) << c.name;
        EXPECT_EQ(view.playState, c.playStateAfter) << c.name;
        EXPECT_EQ(view.pressedControl, c.pressed) << c.name;
    }
}

// Every button answers at each of its four corners (edges count as inside) and not one pixel
// past the middle of any side.
TEST_F(PenTest, EveryButtonIsHitAtItsFourCornersAndNotBeyondItsSides) {
    const struct {
        const char* name;
        RECT rect;            // where the button is hit
        PlayState playState;  // a state in which a hit acts
        // -1 marks previous and next, which send nothing on pen-down and only become the held
        // control.
        int command;          // sent on a hit, or -1
        int pressed;
    } buttons[] = {
        {"play", {0, 0, 10, 10}, PlayState::Stopped, CMD_PLAY, PRESSED_NONE},
        {"stop", {20, 0, 30, 10}, PlayState::Playing, CMD_STOP, PRESSED_NONE},
        {"pause", {40, 0, 50, 10}, PlayState::Playing, CMD_PAUSE, PRESSED_NONE},
        {"previous", {60, 0, 70, 10}, PlayState::Playing, -1, PRESSED_PREVIOUS},
        {"next", {80, 0, 90, 10}, PlayState::Playing, -1, PRESSED_NEXT},
        {"playlist", {100, 0, 110, 10}, PlayState::Stopped, CMD_PLAYLISTS, PRESSED_PLAYLIST},
    };
    for (const auto& b : buttons) {
        const RECT& r = b.rect;
        // The midpoints probe one pixel past each side: for play at (0, 0, 10, 10) these are (-1,
        // 5), (11, 5), (5, -1) and (5, 11), while the corner (10, 10) still hits.
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        const struct {
            int x, y;
            bool hit;
        } points[] = {{r.left, r.top, true},     {r.right, r.top, true},     {r.left, r.bottom, true},
                      {r.right, r.bottom, true}, {r.left - 1, midY, false},  {r.right + 1, midY, false},
                      {midX, r.top - 1, false},  {midX, r.bottom + 1, false}};
        for (const auto& p : points) {
            view.playState = b.playState;
            view.pressedControl = PRESSED_NONE;
            got = {};
            OnPenDown(view, p.x, p.y);
            const std::vector<int> sent =
                p.hit && b.command >= 0 ? std::vector<int>{b.command} : std::vector<int>{};
            EXPECT_EQ(got.commands, sent) << b.name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(view.pressedControl, p.hit ? b.pressed : PRESSED_NONE)
                << b.name << " at " << p.x << ", " << p.y;
        }
    }
}

TEST_F(PenTest, PlayHitEndsTheSearchEvenWhenAnotherControlOverlaps) {
    // Stop's hit rectangle lies over play's; while playing, play does nothing, yet OnPenDown
    // returns false without reaching stop, so no CMD_STOP goes out.
    layout.elements[StopButton].hitRect = {0, 0, 10, 10};
    view.playState = PlayState::Playing;
    EXPECT_FALSE(OnPenDown(view, 5, 5));
    EXPECT_TRUE(got.commands.empty());
}

TEST_F(PenTest, PenUpSendsPreviousAndNextAndRedrawsOnlyAfterAHeldControl) {
    EXPECT_TRUE(OnPenDown(view, 65, 5));
    EXPECT_TRUE(got.commands.empty());
    // Pen-up sends previous or next only for the control held since pen-down, clears it and
    // returns true to redraw.
    EXPECT_TRUE(OnPenUp(view));
    EXPECT_TRUE(OnPenDown(view, 85, 5));
    EXPECT_TRUE(OnPenUp(view));
    EXPECT_EQ(got.commands, (std::vector<int>{CMD_PREVIOUS, CMD_NEXT}));
    EXPECT_EQ(view.pressedControl, PRESSED_NONE);
    // A tap on empty space holds nothing, so both this pen-down and the pen-up after it return
    // false.
    EXPECT_FALSE(OnPenDown(view, 150, 55));
    EXPECT_FALSE(OnPenUp(view));
    EXPECT_TRUE(OnPenDown(view, 105, 5));
    EXPECT_TRUE(OnPenUp(view));  // the playlist button only redraws
    EXPECT_EQ(got.commands.back(), CMD_PLAYLISTS);
}

TEST_F(PenTest, BeforeTheFirstDrawTheThumbAndKnobCannotBeHit) {
    // thumbRect and knobRect are all zero until a frame is drawn; (0, 0) is in no other control.
    layout.elements[PlayButton].hitRect = {300, 300, 310, 310};
    // With edges counted as inside, an all-zero rectangle would contain (0, 0), so this false
    // return shows an undrawn thumb or knob does not take the pen.
    EXPECT_FALSE(OnPenDown(view, 0, 0));
    EXPECT_EQ(view.pressedControl, PRESSED_NONE);
    EXPECT_FALSE(OnPenUp(view));
    EXPECT_TRUE(got.seeks.empty());
}

TEST_F(PenTest, ThumbDragIsKeptOnTheTrackAndSeeksProportionally) {
    Drawn();
    const struct {
        int moveTo;
        int left;
        int seek;
    } cases[] = {{200, 90, 10000}, {45, 45, 5000}, {-1000, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        got = {};
        // Drawn puts the thumb back at the track's start, so each row drags from left 0.
        Drawn();
        ASSERT_TRUE(OnPenDown(view, 5, 45));
        EXPECT_TRUE(OnPenMove(view, c.moveTo));
        EXPECT_EQ(view.thumbRect.left, c.left) << c.moveTo;
        EXPECT_EQ(view.thumbRect.right, c.left + 10) << c.moveTo;
        EXPECT_EQ(view.thumbRect.top, 40);
        EXPECT_TRUE(OnPenUp(view));
        EXPECT_EQ(got.seeks, std::vector<int>{c.seek}) << c.moveTo;
    }
}

TEST_F(PenTest, ThumbOnATrackNoWiderThanItSeeksToTheStart) {
    // A track as wide as the thumb leaves no travel, and the drag then seeks to 0.
    layout.elements[PositionTrack].placement = {0, 40, 10, 50};
    Drawn();
    ASSERT_TRUE(OnPenDown(view, 5, 45));
    OnPenMove(view, 8);
    EXPECT_TRUE(OnPenUp(view));
    EXPECT_EQ(got.seeks, std::vector<int>{0});
    EXPECT_EQ(ThumbSeekPosition(RECT{0, 0, 5, 0}, 10, 3, 10000), 0);
}

TEST_F(PenTest, KnobDragTurnsTheVolumeWithinItsRange) {
    Drawn();
    view.volume = 50;
    ASSERT_TRUE(OnPenDown(view, 100 + 24, 24));
    // Overridden after pen-down, so every move is measured against x 100.
    view.lastDragX = 100;
    const struct {
        int x;
        int volume;
    } moves[] = {{110, 64}, {110, 60}, {105, 51}, {300, 100}, {0, 0}, {0, 0}};
    for (const auto& m : moves) {
        EXPECT_TRUE(OnPenMove(view, m.x));
        EXPECT_EQ(view.GetVolume(), m.volume) << m.x;
        EXPECT_EQ(view.lastDragX, m.x);
    }
    // All six moves send CMD_VOLUME, including the repeated x 0 that leaves the volume at 0.
    EXPECT_EQ(got.commands, std::vector<int>(std::size(moves), CMD_VOLUME));
    EXPECT_TRUE(OnPenUp(view));
    EXPECT_FALSE(OnPenMove(view, 10));  // nothing held
}

}  // namespace
