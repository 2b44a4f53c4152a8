// DrawItem: the whole item composed off screen in one pass. Each part that computes from the
// display state checks its own inputs and gives up alone when they make no sense (a duration
// of 0, coordinates beyond 32 bits), so one bad value never blanks the whole item.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/text.h"
#include "skin/SkinView.h"

namespace {

// An int for drawing calls, or nothing when the value does not fit.
std::optional<int> Fit(long long v) {
    if (v < INT32_MIN || v > INT32_MAX) {
        return std::nullopt;
    }
    return int(v);
}

void Fill(HDC dc, long long left, long long top, long long right, long long bottom, COLORREF color) {
    const RECT r{ClampToLong(left), ClampToLong(top), ClampToLong(right), ClampToLong(bottom)};
    gfx::UniqueBrush brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.get());
}

// The transport button lit for a play state; none for a value outside the three states.
const SkinElement* StateElement(const SkinLayout& s, PlayState state) {
    switch (state) {
        case PlayState::Stopped:
            return &s.Element(StopButton);
        case PlayState::Playing:
            return &s.Element(PlayButton);
        case PlayState::Paused:
            return &s.Element(PauseButton);
    }
    return nullptr;
}

// Every step still runs (a scrolling title advances on each draw), but only the part of the
// item that the target can show is composed: a paint of the level bars alone does not redraw
// the text and images around them only for the final copy to leave them out.
void LimitToShownPart(HDC memory, HDC target, const RECT& item) {
    RECT shown{};
    if (GetClipBox(target, &shown) == ERROR) {
        return;
    }
    const auto toCanvas = [](long long v) { return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
    IntersectClipRect(memory, toCanvas((long long)shown.left - item.left),
                      toCanvas((long long)shown.top - item.top), toCanvas((long long)shown.right - item.left),
                      toCanvas((long long)shown.bottom - item.top));
}

}  // namespace

void SkinView::DrawImage(HDC dc, const gfx::UniqueBitmap& image, const RECT& placement) const {
    const auto w = Fit(RectWidth(placement));
    const auto h = Fit(RectHeight(placement));
    if (!image || !w || !h) {
        return;
    }
    TransparentImage(dc, placement.left, placement.top, *w, *h, image.get(), 0, 0, *w, *h,
                     layout->transparentColor);
}

void SkinView::DrawLevels(HDC dc) const {
    const RECT& leftBar = layout->elements[LeftLevelBar].placement;
    const RECT& rightBar = layout->elements[RightLevelBar].placement;
    const long long length = RectWidth(layout->elements[LevelArea].placement);
    const long long l = std::min(length * leftLevel / 100, length);
    const long long r = std::min(length * rightLevel / 100, length);
    const long long height = RectHeight(leftBar);  // both bars take the left bar's height
    Fill(dc, leftBar.right - l, leftBar.top, leftBar.right, leftBar.top + height, layout->peakLeftColor);
    Fill(dc, rightBar.right - r, rightBar.top, rightBar.right, rightBar.top + height, layout->peakRightColor);
}

void SkinView::DrawTime(HDC dc) const {
    const SkinFont& f = layout->timeFont;
    gfx::Selection font(dc, f.font.get());
    SetTextColor(dc, f.color);
    RECT r = f.rect;
    DrawTextW(dc, timeText, -1, &r, DT_CENTER | DT_NOPREFIX);
}

void SkinView::DrawTitle(HDC dc) {
    const SkinFont& f = layout->titleFont;
    gfx::Selection font(dc, f.font.get());
    SetTextColor(dc, f.color);
    RECT r = f.rect;
    const int length = int(text::Length(titleText));
    // DT_NOPREFIX: a title such as "Simon & Garfunkel" keeps its ampersand.
    if (scrolling) {
        const int from = std::clamp(scrollOffset, 0, length);
        DrawTextW(dc, titleText + from, -1, &r, DT_SINGLELINE | DT_NOPREFIX);
        ++scrollOffset;
    } else {
        DrawTextW(dc, titleText, -1, &r, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    }
    if (scrollOffset > length) {
        scrollOffset = 0;
    }
}

void SkinView::DrawSlider(HDC dc) {
    const SkinElement& thumb = layout->elements[PositionThumb];
    const long long tw = RectWidth(thumb.placement);
    const long long th = RectHeight(thumb.placement);
    if (pressedControl == PRESSED_THUMB) {
        // Dragged: the thumb follows the pen (thumbRect), without the elapsed fill.
        const auto w = Fit(tw), h = Fit(th);
        if (thumb.onImage && w && h) {
            TransparentImage(dc, thumbRect.left, thumbRect.top, *w, *h, thumb.onImage.get(), 0, 0, *w, *h,
                             layout->transparentColor);
        }
        return;
    }
    if (duration == 0) {
        return;  // no length to divide by: no thumb, no fill, thumbRect as it was
    }
    const RECT& track = layout->elements[PositionTrack].placement;
    long long f = ((long long)track.right - tw - track.left) * position / duration;
    if (f > 0) {
        f = (f + tw > (long long)track.right - tw) ? (long long)track.right - 2 * tw : f + 2;
    }
    const long long left = (long long)track.left + f;
    const auto x = Fit(left), y = Fit(track.top), w = Fit(tw), h = Fit(th);
    const auto right = Fit(left + tw), bottom = Fit((long long)track.top + th);
    if (!x || !y || !w || !h || !right || !bottom) {
        return;
    }
    thumbRect = RECT{*x, *y, *right, *bottom};
    if (thumb.offImage) {
        TransparentImage(dc, *x, *y, *w, *h, thumb.offImage.get(), 0, 0, *w, *h, layout->transparentColor);
    }
    Fill(dc, track.left, track.top, left, track.bottom, layout->timeFont.color);
}

void SkinView::DrawKnob(HDC dc) {
    const SkinVolumeDial& dial = layout->volumeDial;
    const SkinElement& knob = layout->elements[VolumeKnob];
    const long long kw = RectWidth(knob.placement);
    const long long kh = RectHeight(knob.placement);
    const float a0 = float(dial.startAngle);
    const float a1 = float(dial.endAngle);
    float a = a1 - float((long long)dial.endAngle - dial.startAngle) * float(volume) * 0.01f;
    // The volume is pinned to the dial's arc; a dial running clockwise (start above end) is
    // pinned the same way instead of snapping to full volume on every frame.
    const float low = std::fmin(a0, a1), high = std::fmax(a0, a1);
    if (a < low || a > high) {
        const bool pastStart = a0 <= a1 ? a < a0 : a > a0;
        volume = pastStart ? 100 : 0;
        a = pastStart ? a0 : a1;
    }
    const double t = pi * double(a) * (1.0 / 180.0);
    const long long dx = static_cast<long long>(double(dial.radius) * std::cos(t));
    const long long dy = static_cast<long long>(double(dial.radius) * std::sin(t));
    const long long left = (long long)dial.centerX + dx - kw / 2;
    const long long top = (long long)dial.centerY - dy - kh / 2;
    const auto x = Fit(left), y = Fit(top), right = Fit(left + kw), bottom = Fit(top + kh);
    const auto w = Fit(kw), h = Fit(kh);
    if (!x || !y || !right || !bottom || !w || !h) {
        return;
    }
    knobRect = RECT{*x, *y, *right, *bottom};
    const gfx::UniqueBitmap& image = pressedControl == PRESSED_KNOB ? knob.onImage : knob.offImage;
    if (image) {
        TransparentImage(dc, *x, *y, *w, *h, image.get(), 0, 0, *w, *h, layout->transparentColor);
    }
}

void SkinView::DrawItem(HDC dc, const RECT& rect) {
    const auto width = Fit(RectWidth(rect));
    const auto height = Fit(RectHeight(rect));
    if (!width || !height || *width <= 0 || *height <= 0) {
        return;
    }
    gfx::UniqueDC memory(CreateCompatibleDC(dc));
    gfx::UniqueBitmap canvas(CreateCompatibleBitmap(dc, *width, *height));
    if (!memory || !canvas) {
        return;
    }
    {
        gfx::Selection target(memory.get(), canvas.get());
        HDC m = memory.get();
        LimitToShownPart(m, dc, rect);
        if (backgroundDc) {
            BitBlt(m, 0, 0, *width, *height, backgroundDc.get(), rect.left, rect.top, SRCCOPY);
        }
        SetBkMode(m, TRANSPARENT);
        if (layout != nullptr) {
            const SkinLayout& s = *layout;
            const COLORREF key = s.transparentColor;
            if (s.background.image) {
                TransparentImage(m, 0, 0, *width, *height, s.background.image.get(), rect.left, rect.top,
                                 *width, *height, key);
            }
            DrawImage(m, s.elements[PlaylistButton].offImage, s.elements[PlaylistButton].placement);
            DrawLevels(m);
            DrawTime(m);
            DrawTitle(m);
            DrawSlider(m);
            DrawKnob(m);
            if (const SkinElement* lit = StateElement(s, playState)) {
                DrawImage(m, lit->onImage, lit->placement);
            }
            if (pressedControl == PRESSED_PREVIOUS || pressedControl == PRESSED_NEXT) {
                const SkinElement& held =
                    s.elements[pressedControl == PRESSED_PREVIOUS ? PreviousButton : NextButton];
                DrawImage(m, held.onImage, held.placement);
            }
        }
        BitBlt(dc, rect.left, rect.top, *width, *height, m, 0, 0, SRCCOPY);
    }
}
