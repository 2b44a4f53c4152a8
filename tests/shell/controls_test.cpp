// The skin's controls during real-time playback (null backend): what each tap does to the
// playback clock, the playlist and the picture on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "ItemHost.h"
#include "MessageBoxHook.h"
#include "TestSkin.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/wave.h"

namespace shelltest {
namespace {

// The length of the left level bar as drawn (it grows leftwards from the bar's right edge).
int LeftBarLength(const ItemHost& host) {
    const int x = host.FirstOnRow(kLeftBar.top + 1, kLeftBar.left, kLeftBar.right, kPeakLeft);
    return x < 0 ? 0 : int(kLeftBar.right) - x;
}

std::string Title(const TodayItemStatus& status) { return text::Utf16ToUtf8(status.title); }

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : host(DemoTracks()) {
        wave::SetBackend("null");
        host.Start();
    }
    ItemHost host;
};

TEST_F(ControlsTest, PlayingShowsTitleTimeAndMovingLevels) {
    const auto stoppedTime = host.Area(kTimeRect);
    const auto stoppedTitle = host.Area(kTitleRect);
    host.Tap(kPlayRect);
    EXPECT_TRUE(host.AreaHas(kPlayRect, kPlayOn));
    EXPECT_FALSE(host.AreaHas(kStopRect, kStopOn));
    EXPECT_EQ(Title(host.Status()), "Morning Chords");

    std::vector<int> levels;
    for (int i = 0; i < 12; ++i) {
        host.Run(100);
        levels.push_back(LeftBarLength(host));
    }
    EXPECT_EQ(host.Status().playState, 1);
    // The time shows 00:00:01 at the first tick, not 00:00:00; the title scrolls with each.
    EXPECT_TRUE(host.RunUntil([&] { return host.Area(kTimeRect) != stoppedTime; }, 3000));
    EXPECT_GE(host.Status().elapsedMs, 1000);
    EXPECT_NE(host.Area(kTitleRect), stoppedTitle);
    const auto title = host.Area(kTitleRect);
    EXPECT_TRUE(host.RunUntil([&] { return host.Area(kTitleRect) != title; }, 3000));
    // The bars follow the sound: drawn, and not always the same length.
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 0);
    EXPECT_NE(*std::min_element(levels.begin(), levels.end()),
              *std::max_element(levels.begin(), levels.end()));
    // The screenshot the host would save shows the same: the item's pixels where the item is
    // on the screen (Play lit among them).
    const auto shot = host.root() / "playing.png";
    ASSERT_TRUE(ui::SaveScreenshot(shot.c_str()));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    const QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    RECT at{};
    ASSERT_TRUE(GetWindowRect(host.item(), &at));
    ASSERT_TRUE(image.rect().contains(QRect(at.left, at.top, kItemWidth, kItemHeight)));
    const auto shotPixel = [&](int x, int y) {
        const QRgb p = image.pixel(at.left + x, at.top + y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    int differing = 0, playLit = 0;
    for (int y = 0; y < kItemHeight; ++y) {
        for (int x = 0; x < kItemWidth; ++x) {
            differing += shotPixel(x, y) != host.Pixel(x, y);
        }
    }
    for (int y = kPlayRect.top; y < kPlayRect.bottom; ++y) {
        for (int x = kPlayRect.left; x < kPlayRect.right; ++x) {
            playLit += shotPixel(x, y) == kPlayOn;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(playLit, 0);
}

TEST_F(ControlsTest, PauseHoldsTheClockAndResumeGoesOn) {
    host.Tap(kPlayRect);
    host.Run(700);
    host.Tap(kPauseRect);
    const TodayItemStatus paused = host.Status();
    EXPECT_EQ(paused.playState, 2);
    EXPECT_TRUE(host.AreaHas(kPauseRect, kPauseOn));
    EXPECT_EQ(LeftBarLength(host), 0);
    const auto time = host.Area(kTimeRect);
    host.Run(1200);
    EXPECT_EQ(host.Status().elapsedMs, paused.elapsedMs);
    EXPECT_EQ(host.Area(kTimeRect), time);

    host.Tap(kPlayRect);  // play while paused resumes
    EXPECT_EQ(host.Status().playState, 1);
    EXPECT_TRUE(host.RunUntil([&] { return host.Area(kTimeRect) != time; }, 3000));
    EXPECT_GE(host.Status().elapsedMs, paused.elapsedMs + 300);
    EXPECT_EQ(host.Status().entry, 0);
}

TEST_F(ControlsTest, StopResetsTheDisplay) {
    const auto stoppedTime = host.Area(kTimeRect);
    host.Tap(kPlayRect);
    host.Run(1300);
    host.Tap(kStopRect);
    const TodayItemStatus stopped = host.Status();
    EXPECT_EQ(stopped.playState, 0);
    EXPECT_EQ(stopped.entry, 0);
    EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn));
    EXPECT_EQ(host.Area(kTimeRect), stoppedTime);
    EXPECT_EQ(LeftBarLength(host), 0);
    host.Run(300);
    EXPECT_EQ(host.Status().playState, 0);
}

TEST_F(ControlsTest, NextAndPreviousWhilePlayingPlayTheNewEntryAndOnlyMoveWhileStopped) {
    host.Tap(kPlayRect);
    host.Run(200);
    host.Tap(kNextRect);
    EXPECT_EQ(host.Status().entry, 1);
    EXPECT_EQ(host.Status().playState, 1);
    EXPECT_EQ(Title(host.Status()), "Little Melody");
    host.Run(300);
    EXPECT_GT(host.Status().elapsedMs, 0);
    host.Tap(kPreviousRect);
    EXPECT_EQ(host.Status().entry, 0);
    EXPECT_EQ(Title(host.Status()), "Morning Chords");
    host.Tap(kStopRect);

    host.Tap(kNextRect);
    host.Tap(kNextRect);
    EXPECT_EQ(host.Status().entry, 2);
    EXPECT_EQ(host.Status().playState, 0);
    host.Tap(kPreviousRect);
    EXPECT_EQ(host.Status().entry, 1);
    EXPECT_EQ(host.Status().playState, 0);
}

// A playlists folder where nothing can be saved (here the temporary file's place is taken, as a
// read-only folder or a full disk would refuse it): every track start saves the current index,
// and the failure is told once, while playback goes on from track to track.
TEST_F(ControlsTest, AFailingSaveIsToldOnceAndPlaybackGoesOn) {
    std::filesystem::create_directories(host.root() / "player" / "playlists" / "default.pl.tmp" /
                                        "in-the-way");
    std::vector<std::u16string> captions;
    testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
        captions.push_back(box.caption);
        return IDOK;
    });
    host.Tap(kPlayRect);
    host.Run(100);
    for (int entry : {1, 2, 0, 1}) {
        host.Tap(kNextRect);
        host.Run(100);
        EXPECT_EQ(host.Status().entry, entry);
        EXPECT_EQ(host.Status().playState, 1);
    }
    testsupport::SetMessageBoxHook(nullptr);
    EXPECT_EQ(captions, std::vector<std::u16string>{u"Error writing playlist"});
}

TEST_F(ControlsTest, ThumbDragSeeks) {
    host.Tap(kPlayRect);
    host.Run(300);
    const int thumbX = host.FirstOnRow(kTrackRect.top + 4, kTrackRect.left, kTrackRect.right, kThumbOff);
    ASSERT_GE(thumbX, 0);
    const int duration = host.Status().durationMs;
    ASSERT_GT(duration, 2000);
    // Released with its left edge at 3/4 of the thumb's travel.
    const int travel = kTrackRect.right - kThumbWidth - kTrackRect.left;
    const int target = kTrackRect.left + travel * 3 / 4;
    host.Drag(thumbX + 1, kTrackRect.top + 4, target);
    const int expected = int((long long)(target - kTrackRect.left) * duration / travel);
    const TodayItemStatus after = host.Status();
    EXPECT_EQ(after.playState, 1);
    EXPECT_GE(after.elapsedMs, expected - 50);
    EXPECT_LE(after.elapsedMs, expected + 400);
    // The thumb and the elapsed fill are drawn there at the next tick.
    const auto thumbAt = [&] {
        return host.FirstOnRow(kTrackRect.top + 4, kTrackRect.left, kTrackRect.right, kThumbOff);
    };
    EXPECT_TRUE(host.RunUntil([&] { return thumbAt() > thumbX + travel / 2; }, 3000)) << thumbAt();
    EXPECT_EQ(host.Pixel(kTrackRect.left + 10, kTrackRect.top + 4), kTimeColor);
}

TEST_F(ControlsTest, KnobDragSetsTheDeviceVolume) {
    host.Tap(kPlayRect);
    host.Run(200);
    const int knobX = host.FirstOnRow(kDialY + 8, kDialX - 20, 240, kKnobOff);
    ASSERT_GE(knobX, 0);
    host.Drag(knobX + 2, kDialY + 8, knobX + 2 - 40);
    DWORD device = 0;
    waveOutGetVolume(nullptr, &device);
    EXPECT_EQ(device & 0xFFFF, DWORD(56 * 655.35));
    // The knob has moved round the dial towards its zero end.
    host.Run(50);
    EXPECT_EQ(host.FirstOnRow(kDialY + 8, kDialX - 20, 240, kKnobOff), -1);
    EXPECT_TRUE(host.AreaHas(RECT{kDialX - 20, kDialY - 20, kDialX + 20, kDialY + 20}, kKnobOff));
}

// A drag that leaves the item on the left arrives with a negative x: the thumb stops at the
// start of the track and the knob turns down, rather than jumping to the other end.
TEST_F(ControlsTest, DragsOffTheLeftEdgeStopAtTheLowEnd) {
    host.Tap(kPlayRect);
    host.Run(1200);
    ASSERT_GT(host.Status().elapsedMs, 900);
    const int thumbX = host.FirstOnRow(kTrackRect.top + 4, kTrackRect.left, kTrackRect.right, kThumbOff);
    ASSERT_GE(thumbX, 0);
    host.Drag(thumbX + 1, kTrackRect.top + 4, -30);
    EXPECT_EQ(host.Status().playState, 1);
    EXPECT_EQ(host.Status().entry, 0);
    EXPECT_LT(host.Status().elapsedMs, 500);

    const int knobX = host.FirstOnRow(kDialY + 8, kDialX - 20, 240, kKnobOff);
    ASSERT_GE(knobX, 0);
    host.Drag(knobX + 2, kDialY + 8, -5);
    DWORD device = 0xFFFF;
    waveOutGetVolume(nullptr, &device);
    EXPECT_EQ(device & 0xFFFF, 0u);
}

}  // namespace
}  // namespace shelltest
