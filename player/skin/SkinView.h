// What the player's item shows: the display state player control pushes in (time, title,
// levels, position, duration, play state, volume, held control) and the drawing of the whole
// item from the SkinLayout. One view lives as long as the player library.
//
// UI thread only: player control calls the setters, the item window calls DrawItem and the
// pen handlers; the playback engine reaches the view only through window messages.
#pragma once

#include <functional>

#include "platform/gfx.h"
#include "skin/PlayState.h"
#include "skin/PlayerCommand.h"
#include "skin/SkinLayout.h"

// Shown in the title area while nothing plays.
extern const char16_t DefaultCaption[];

// pressedControl values: which control the pen holds.
constexpr int PRESSED_NONE = -1;
constexpr int PRESSED_PREVIOUS = 4;
constexpr int PRESSED_NEXT = 5;
constexpr int PRESSED_THUMB = 6;
constexpr int PRESSED_KNOB = 7;
constexpr int PRESSED_PLAYLIST = 8;

class SkinView {
public:
    using CommandCallback = std::function<void(PlayerCommand)>;
    using SeekCallback = std::function<void(int positionMs)>;

    SkinView();
    ~SkinView();
    SkinView(const SkinView&) = delete;
    SkinView& operator=(const SkinView&) = delete;

    // Start-up: the layout (kept by reference for the view's life) and player control's
    // handlers.
    void Bind(const SkinLayout& layout, CommandCallback onCommand, SeekCallback onSeek);

    void SetLevels(int channel, int level);  // channel 0 left, 1 right; level 0..100
    void SetElapsed(int seconds);            // rebuilds the time text
    void SetPosition(int milliseconds);
    void SetDuration(int milliseconds);
    // n spaces (as many as fit the title area) followed by text, scrolling from the next draw.
    void SetScrollingTitle(const WCHAR* text);
    void ResetTitle();
    void SetScrollOffset(int index);  // negative indexes become 0
    void SetPlayState(PlayState state);
    int GetVolume() const { return volume; }
    void SetVolume(int value) { volume = value; }

    // The copy of the home screen's background under the item, made by the item window after
    // each watermark paint: a memory context with a bitmap of the item's size selected. The
    // view owns both from now on and releases the previous pair.
    void StoreBackgroundCache(HDC memoryDc, HBITMAP bitmap);
    void ReleaseBackgroundCache();
    HDC BackgroundCacheDC() const { return backgroundDc.get(); }

    // Draws the whole item into dc at rect (the skin's background rectangle): composed off
    // screen over the background cache, then copied in one block. Each scrolling title
    // advances by one character per call.
    void DrawItem(HDC dc, const RECT& rect);

    // ---- State (fields of the view; the pen handlers work on them too) ----
    bool scrolling = false;
    int leftLevel = 0;
    int rightLevel = 0;
    int elapsedSeconds = 0;
    WCHAR timeText[MAX_PATH] = {};
    WCHAR titleText[MAX_PATH] = {};
    int duration = 1;  // ms
    int position = 0;  // ms
    int scrollOffset = 0;
    int pressedControl = PRESSED_NONE;
    int volume = 100;
    int lastDragX = 0;
    double pi = 3.1415926535;  // as the dial's geometry has always used it
    RECT thumbRect = {};       // where the thumb was last drawn: its tap area
    RECT knobRect = {};        // where the knob was last drawn: its tap area
    PlayState playState = PlayState::Stopped;
    CommandCallback commandCallback;
    SeekCallback seekCallback;
    const SkinLayout* layout = nullptr;

private:
    void DrawLevels(HDC dc) const;
    void DrawTime(HDC dc) const;
    void DrawTitle(HDC dc);
    void DrawSlider(HDC dc);
    void DrawKnob(HDC dc);
    void DrawImage(HDC dc, const gfx::UniqueBitmap& image, const RECT& placement) const;

    gfx::UniqueDC backgroundDc;
    gfx::UniqueBitmap backgroundBitmap;
};
