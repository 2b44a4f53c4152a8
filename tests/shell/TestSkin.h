// A small skin made on the spot for the item tests: a 240 x 60 item whose controls, bars, text
// areas and images have distinctive colours, written as skins\test.xml and skins\test.bmp.
#pragma once

#include <filesystem>

#include "platform/gfx.h"

namespace shelltest {

// Colours (COLORREF) drawn by the test skin.
constexpr COLORREF kBackground = RGB(48, 48, 48);
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kPlayOn = RGB(0, 255, 0);
constexpr COLORREF kStopOn = RGB(255, 0, 0);
constexpr COLORREF kPauseOn = RGB(0, 0, 255);
constexpr COLORREF kHeldOn = RGB(255, 255, 0);
constexpr COLORREF kThumbOff = RGB(250, 250, 250);
constexpr COLORREF kThumbOn = RGB(192, 96, 0);
constexpr COLORREF kKnobOff = RGB(200, 100, 0);
constexpr COLORREF kKnobOn = RGB(100, 200, 0);
constexpr COLORREF kPlaylistOff = RGB(50, 50, 150);
constexpr COLORREF kPeakLeft = RGB(255, 128, 0);
constexpr COLORREF kPeakRight = RGB(0, 128, 255);
constexpr COLORREF kTimeColor = RGB(255, 255, 255);
constexpr COLORREF kTitleColor = RGB(255, 255, 200);

constexpr int kItemWidth = 240;
constexpr int kItemHeight = 60;

// Item rectangles of the test skin.
constexpr RECT kPlayRect{2, 2, 12, 12};
constexpr RECT kStopRect{14, 2, 24, 12};
constexpr RECT kPauseRect{26, 2, 36, 12};
constexpr RECT kPreviousRect{38, 2, 48, 12};
constexpr RECT kNextRect{50, 2, 60, 12};
constexpr RECT kPlaylistRect{62, 2, 72, 12};
constexpr RECT kTrackRect{2, 44, 202, 52};  // the thumb is 8 x 8
constexpr int kThumbWidth = 8;
constexpr RECT kLevelArea{100, 20, 160, 30};
constexpr RECT kLeftBar{100, 20, 160, 24};
constexpr RECT kRightBar{100, 26, 160, 30};
constexpr RECT kTimeRect{170, 2, 238, 16};
constexpr RECT kTitleRect{2, 16, 96, 32};
// Volume dial: centre, radius, -45 degrees at full volume, 225 at none; the knob is 8 x 8.
constexpr int kDialX = 220;
constexpr int kDialY = 34;
constexpr int kDialRadius = 12;

// Writes test.xml and test.bmp into the folder (host path).
void WriteTestSkin(const std::filesystem::path& skinsFolder);

}  // namespace shelltest
