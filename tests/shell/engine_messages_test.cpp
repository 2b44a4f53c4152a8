// The engine's two messages as the item handles them, including the ones that arrive late.
#include <gtest/gtest.h>

#include "ItemHost.h"
#include "TestSkin.h"
#include "engine/EngineTypes.h"
#include "platform/wave.h"

namespace shelltest {
namespace {

int LeftBarLength(const ItemHost& host) {
    const int x = host.FirstOnRow(kLeftBar.top + 1, kLeftBar.left, kLeftBar.right, kPeakLeft);
    return x < 0 ? 0 : int(kLeftBar.right) - x;
}
int RightBarLength(const ItemHost& host) {
    const int x = host.FirstOnRow(kRightBar.top + 1, kRightBar.left, kRightBar.right, kPeakRight);
    return x < 0 ? 0 : int(kRightBar.right) - x;
}

class EngineMessagesTest : public ::testing::Test {
protected:
    EngineMessagesTest() : host(DemoTracks()) {
        wave::SetBackend("null");
        host.Start();
    }
    ItemHost host;
};

TEST_F(EngineMessagesTest, LevelsRepaintTheBarsOnlyWhilePlaying) {
    host.Tap(kPlayRect);
    host.Run(300);
    host.Tap(kPauseRect);  // paused: the engine sends no levels of its own...
    host.Run(300);         // ...once the block it was making when paused has gone out
    PostMessageW(host.item(), ENGINE_MSG_LEVELS, 100, 50);
    host.Run(20);
    EXPECT_EQ(LeftBarLength(host), 60);
    EXPECT_EQ(RightBarLength(host), 30);

    host.Tap(kStopRect);
    PostMessageW(host.item(), ENGINE_MSG_LEVELS, 100, 100);
    host.Run(50);
    EXPECT_EQ(LeftBarLength(host), 0);
    EXPECT_EQ(RightBarLength(host), 0);
    // A later repaint of the whole item still shows no levels: they were never taken.
    InvalidateRect(host.item(), nullptr, FALSE);
    UpdateWindow(host.item());
    EXPECT_EQ(LeftBarLength(host), 0);
}

TEST_F(EngineMessagesTest, EndOfATrackTheUserStoppedNeverStartsTheNext) {
    host.Tap(kPlayRect);
    host.Run(300);
    // The track's end is already queued when the user's stop is handled.
    PostMessageW(host.item(), ENGINE_MSG_STATE, WPARAM(PlayState::Stopped), 0);
    host.Tap(kStopRect);
    host.Run(300);
    const TodayItemStatus status = host.Status();
    EXPECT_EQ(status.playState, 0);
    EXPECT_EQ(status.entry, 0);
}

TEST_F(EngineMessagesTest, PlayingAndPausedStatesChangeNothing) {
    host.Tap(kPlayRect);
    host.Run(200);
    PostMessageW(host.item(), ENGINE_MSG_STATE, WPARAM(PlayState::Paused), 0);
    PostMessageW(host.item(), ENGINE_MSG_STATE, WPARAM(PlayState::Playing), 0);
    host.Run(100);
    EXPECT_EQ(host.Status().playState, 1);
    EXPECT_EQ(host.Status().entry, 0);
    host.Tap(kStopRect);
    PostMessageW(host.item(), ENGINE_MSG_STATE, WPARAM(PlayState::Playing), 0);
    host.Run(100);
    EXPECT_EQ(host.Status().playState, 0);
}

TEST_F(EngineMessagesTest, EndOfATrackPlaysTheNextEntry) {
    host.Tap(kPlayRect);
    host.Run(200);
    // What the engine posts at the end of a track's data.
    PostMessageW(host.item(), ENGINE_MSG_LEVELS, 0, 0);
    PostMessageW(host.item(), ENGINE_MSG_STATE, WPARAM(PlayState::Stopped), 0);
    host.Run(100);
    EXPECT_EQ(host.Status().entry, 1);
    EXPECT_EQ(host.Status().playState, 1);
}

}  // namespace
}  // namespace shelltest
