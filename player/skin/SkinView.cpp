#include "skin/SkinView.h"

#include <algorithm>
#include <string>

#include "platform/text.h"

const char16_t DefaultCaption[] = u"Tovrel Player \u00A9 2026";

SkinView::SkinView() {
    SetElapsed(0);
    ResetTitle();
}

SkinView::~SkinView() { ReleaseBackgroundCache(); }

void SkinView::Bind(const SkinLayout& boundLayout, CommandCallback onCommand, SeekCallback onSeek) {
    layout = &boundLayout;
    commandCallback = std::move(onCommand);
    seekCallback = std::move(onSeek);
}

void SkinView::SetLevels(int channel, int level) {
    if (channel == 0) {
        leftLevel = level;
    } else if (channel == 1) {
        rightLevel = level;
    }
}

void SkinView::SetElapsed(int seconds) {
    elapsedSeconds = seconds;
    const int h = seconds / 3600;
    const int m = (seconds - 3600 * h) / 60;
    const int c = seconds - 3600 * h - 60 * m;
    std::u16string t;
    for (int part : {h, m, c}) {
        if (!t.empty()) {
            t += u':';
        }
        if (part < 10) {
            t += u'0';
        }
        t += text::FormatInt(part);
    }
    text::Copy(timeText, MAX_PATH, t);
}

void SkinView::SetPosition(int milliseconds) { position = milliseconds; }
void SkinView::SetDuration(int milliseconds) { duration = milliseconds; }
void SkinView::SetScrollOffset(int index) { scrollOffset = std::max(index, 0); }
void SkinView::SetPlayState(PlayState state) { playState = state; }

void SkinView::ResetTitle() {
    text::Copy(titleText, MAX_PATH, DefaultCaption);
    scrolling = false;
}

void SkinView::SetScrollingTitle(const WCHAR* title) {
    if (title == nullptr) {
        return;
    }
    // Measure one space in the title font. Before the first paint there is no background
    // cache yet; a plain memory context measures the same.
    gfx::UniqueDC scratch;
    HDC dc = backgroundDc.get();
    if (dc == nullptr) {
        scratch.reset(CreateCompatibleDC(nullptr));
        dc = scratch.get();
    }
    const RECT area = layout ? layout->titleFont.rect : RECT{};
    HFONT font = layout ? layout->titleFont.font.get() : nullptr;
    RECT measured = area;
    {
        gfx::Selection selected(dc, font);
        DrawTextW(dc, u" ", 1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    }
    const long long spaceWidth = (long long)measured.right - measured.left;
    if (spaceWidth <= 0) {
        return;
    }
    const long long fit = std::max<long long>(0, RectWidth(area) / spaceWidth);
    // The spaces let the title enter from the right edge; text beyond the buffer is cut.
    std::u16string t(std::size_t(std::min<long long>(fit, MAX_PATH - 1)), u' ');
    t += title;
    text::Copy(titleText, MAX_PATH, t);
    scrolling = true;
}

void SkinView::StoreBackgroundCache(HDC memoryDc, HBITMAP bitmap) {
    ReleaseBackgroundCache();
    backgroundDc.reset(memoryDc);
    backgroundBitmap.reset(bitmap);
}

void SkinView::ReleaseBackgroundCache() {
    // The context goes first so that the bitmap is no longer selected when it is deleted.
    backgroundDc.reset();
    backgroundBitmap.reset();
}
