// The home screen window: the watermark behind everything, a date line of its own at the top,
// then the items stacked by their heights. It asks every item on a steady timer whether it must
// be redrawn, paints its watermark into an item on request, gives its colours, and moves the
// keyboard selection between items. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TodayItem.h"
#include "platform/gfx.h"
#include "platform/today.h"

namespace host {

class TodayScreen {
public:
    // How often items are asked whether they must be redrawn.
    static constexpr UINT kRefreshMilliseconds = 250;
    // Queries sent back to back by Start, before the timer takes over.
    static constexpr int kStartQueries = 3;
    static constexpr int kDateHeight = 24;
    // The line under the date that says the sound plays nowhere. Whether it has its place is
    // decided once, at Start (the sound card is tried then): a line that appeared at the first
    // play would push every item down under the user's pen.
    static constexpr int kNoticeHeight = 18;
    static constexpr const char16_t* kNoSoundText = u"No sound card: playing silently";

    TodayScreen();
    ~TodayScreen();
    TodayScreen(const TodayScreen&) = delete;
    TodayScreen& operator=(const TodayScreen&) = delete;

    HWND Window() const { return window_; }
    // Takes an item that was loaded with Window() as its parent.
    void AddItem(std::unique_ptr<TodayItem> item);
    // The first item that offers automation, or null.
    TodayItem* FirstAutomated() const;
    // Called after each refresh tick (on the UI thread), for parts that follow the items' state.
    void SetRefreshListener(std::function<void()> listener) { refreshListener_ = std::move(listener); }
    // Sends the first refresh queries at once, draws the first frame and starts the timer.
    void Start();
    // Destroys the item windows, then the screen window.
    void Close();

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Refresh();
    void DecideSoundLine();
    void CheckSound();
    int HeaderHeight() const { return kDateHeight + (noticeLine_ ? kNoticeHeight : 0); }
    void Layout();
    void Paint();
    void DrawWatermark(const TODAYDRAWWATERMARKINFO& info);
    void Navigate(WPARAM key);
    void Select(int index, WPARAM key);
    int IndexOf(HWND window) const;

    HWND window_ = nullptr;
    gfx::UniqueBitmap watermark_;
    std::vector<std::unique_ptr<TodayItem>> items_;
    int selected_ = -1;
    bool navigated_ = false;   // the selection shows once the keys have been used
    bool silent_ = false;      // "auto" found no sound card
    bool noticeLine_ = false;  // the notice has its line (decided at Start, never changed)
    std::function<void()> refreshListener_;
};

}  // namespace host
