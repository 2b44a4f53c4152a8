#include "TodayScreen.h"

#include <ctime>
#include <vector>

#include "OpenLocations.h"
#include "ScreenKeys.h"
#include "platform/text.h"
#include "platform/wave.h"

namespace host {
namespace {

constexpr WCHAR kClassName[] = u"TodayScreen";
constexpr UINT_PTR kRefreshTimer = 1;

LRESULT ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* screen = reinterpret_cast<TodayScreen*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (screen != nullptr && screen->Window() == window) {
        return screen->Handle(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The watermark: a soft vertical gradient with faint diagonal stripes, as the device's theme.
std::vector<std::uint32_t> WatermarkPixels(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int t = height > 1 ? y * 255 / (height - 1) : 0;
        for (int x = 0; x < width; ++x) {
            int r = 200 + (55 * t) / 255;
            int g = 222 + (33 * t) / 255;
            int b = 250;
            if (((x + y) / 6) % 4 == 0) {
                r -= 6;
                g -= 6;
                b -= 4;
            }
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
        }
    }
    return pixels;
}

std::u16string DateLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // Abbreviated, so the line fits the narrow default screen.
    std::strftime(buffer, sizeof buffer, "%a, %b %e, %Y", &local);
    return text::Utf8ToUtf16(buffer);
}

}  // namespace

TodayScreen::TodayScreen() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ScreenProc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // a second screen reuses the class
    const RECT work = ui::WorkArea();
    const int width = work.right - work.left;
    const int height = work.bottom - work.top;
    const auto pixels = WatermarkPixels(width, height);
    watermark_.reset(CreateBitmap(width, height, 1, 32, pixels.data()));
    // Files dropped anywhere on the screen go to its player (OnDrop).
    window_ = CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, u"Today", WS_VISIBLE | WS_CLIPCHILDREN,
                              work.left, work.top, width, height, nullptr, nullptr, nullptr, this);
}

TodayScreen::~TodayScreen() { Close(); }

void TodayScreen::Close() {
    if (window_ != nullptr && IsWindow(window_)) {
        KillTimer(window_, kRefreshTimer);
    }
    // Items first, each window before its library.
    while (!items_.empty()) {
        items_.pop_back();
    }
    if (window_ != nullptr && IsWindow(window_)) {
        DestroyWindow(window_);
    }
    window_ = nullptr;
}

void TodayScreen::AddItem(std::unique_ptr<TodayItem> item) {
    items_.push_back(std::move(item));
    Layout();
}

TodayItem* TodayScreen::FirstAutomated() const {
    for (const auto& item : items_) {
        if (item->GetAutomation().Available() && item->Window() != nullptr && IsWindow(item->Window())) {
            return item.get();
        }
    }
    return nullptr;
}

void TodayScreen::DecideSoundLine() {
    // "auto" learns whether there is a sound card only when a device opens: one open and close
    // now, before anything is laid out, rather than at the first play.
    if (wave::Backend() == "auto") {
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR) {
            waveOutClose(device);
        }
    }
    silent_ = wave::PlayingSilently();
    noticeLine_ = silent_;
    Layout();
}

void TodayScreen::Start() {
    DecideSoundLine();
    SetTimer(window_, kRefreshTimer, kRefreshMilliseconds, nullptr);
    SetFocus(window_);
    // The first queries go out at once, one round after the other, rather than one per timer
    // period: an item sizes itself on the first and may take a few more to start (the player
    // starts on its third), and waiting for the timer would show nothing for half a second.
    for (int round = 0; round < kStartQueries; ++round) {
        Refresh();
    }
    // The first frame, drawn now rather than when the event loop gets to it.
    UpdateWindow(window_);
    for (const auto& item : items_) {
        if (item->Window() != nullptr && IsWindow(item->Window())) {
            UpdateWindow(item->Window());
        }
    }
}

void TodayScreen::CheckSound() {
    // A change later (a card that went or came back) only redraws the header: nothing moves.
    const bool silent = wave::PlayingSilently();
    if (silent != silent_) {
        silent_ = silent;
        RECT header{0, 0, 10000, HeaderHeight()};
        InvalidateRect(window_, &header, FALSE);
    }
}

void TodayScreen::Refresh() {
    CheckSound();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TodayItem& item = *items_[i];
        if (item.Window() == nullptr || !IsWindow(item.Window())) {
            continue;
        }
        TODAYLISTITEM& record = item.Record();
        const LRESULT redraw = SendMessageW(item.Window(), WM_TODAYCUSTOM_QUERYREFRESHCACHE,
                                            reinterpret_cast<WPARAM>(&record), 0);
        if (redraw != 0 && i < items_.size() && IsWindow(item.Window())) {
            Layout();
            InvalidateRect(item.Window(), nullptr, TRUE);
        }
    }
    if (refreshListener_) {
        refreshListener_();
    }
}

void TodayScreen::Layout() {
    RECT client;
    GetClientRect(window_, &client);
    int y = HeaderHeight();
    for (const auto& item : items_) {
        HWND w = item->Window();
        if (w == nullptr || !IsWindow(w)) {
            continue;
        }
        const int height = static_cast<int>(std::min<DWORD>(item->Record().cyp, 4096));
        RECT now;
        GetWindowRect(w, &now);
        POINT origin{now.left, now.top};
        ScreenToClient(window_, &origin);
        if (origin.y != y || now.bottom - now.top != height || now.right - now.left != client.right) {
            MoveWindow(w, 0, y, client.right, height, TRUE);
            // What the items uncovered shows the watermark again.
            InvalidateRect(window_, nullptr, FALSE);
        }
        y += height;
    }
}

void TodayScreen::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    if (dc == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(window_, &client);
    {
        gfx::UniqueDC source(CreateCompatibleDC(dc));
        gfx::Selection selected(source.get(), watermark_.get());
        BitBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, SRCCOPY);
    }
    // The date line, highlighted while it holds the selection.
    RECT line{0, 0, client.right, kDateHeight};
    if (selected_ < 0 && navigated_) {
        gfx::UniqueBrush highlight(CreateSolidBrush(RGB(16, 52, 140)));
        FillRect(dc, &line, highlight.get());
        SetTextColor(dc, RGB(255, 255, 255));
    } else {
        SetTextColor(dc, RGB(0, 0, 0));
    }
    SetBkMode(dc, TRANSPARENT);
    RECT textRect{6, 0, client.right - 4, kDateHeight};
    // Without a line of its own (the card went after the start), the notice takes the date's
    // place rather than move the items.
    const bool noticeOnDateLine = silent_ && !noticeLine_;
    if (!noticeOnDateLine) {
        const std::u16string date = DateLine();
        DrawTextW(dc, date.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    if (silent_) {
        RECT notice =
            noticeOnDateLine ? textRect : RECT{6, kDateHeight, client.right - 4, kDateHeight + kNoticeHeight};
        SetTextColor(dc, RGB(160, 0, 0));
        DrawTextW(dc, kNoSoundText, -1, &notice, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    EndPaint(window_, &ps);
}

void TodayScreen::DrawWatermark(const TODAYDRAWWATERMARKINFO& info) {
    // The item's rectangle in screen-window coordinates picks the matching watermark part.
    POINT origin{0, 0};
    ClientToScreen(info.hwnd, &origin);
    ScreenToClient(window_, &origin);
    gfx::UniqueDC source(CreateCompatibleDC(info.hdc));
    gfx::Selection selected(source.get(), watermark_.get());
    BitBlt(info.hdc, info.rc.left, info.rc.top, info.rc.right - info.rc.left, info.rc.bottom - info.rc.top,
           source.get(), origin.x + info.rc.left, origin.y + info.rc.top, SRCCOPY);
}

int TodayScreen::IndexOf(HWND window) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->Window() == window) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TodayScreen::Select(int index, WPARAM key) {
    if (index == selected_) {
        return;
    }
    if (selected_ >= 0 && IsWindow(items_[static_cast<std::size_t>(selected_)]->Window())) {
        SendMessageW(items_[static_cast<std::size_t>(selected_)]->Window(), WM_TODAYCUSTOM_LOSTSELECTION, 0,
                     0);
    }
    selected_ = index;
    if (selected_ >= 0) {
        SendMessageW(items_[static_cast<std::size_t>(selected_)]->Window(), WM_TODAYCUSTOM_RECEIVEDSELECTION,
                     key, 0);
    }
    RECT line{0, 0, 10000, kDateHeight};
    InvalidateRect(window_, &line, FALSE);
}

void TodayScreen::Navigate(WPARAM key) {
    if (!navigated_) {
        navigated_ = true;
        RECT line{0, 0, 10000, kDateHeight};
        InvalidateRect(window_, &line, FALSE);
    }
    if (selected_ >= 0) {
        HWND item = items_[static_cast<std::size_t>(selected_)]->Window();
        if (key == VK_RETURN) {
            SendMessageW(item, WM_TODAYCUSTOM_ACTION, key, 0);
            return;
        }
        // The item may use the key itself (moving inside its own controls).
        if (SendMessageW(item, WM_TODAYCUSTOM_USERNAVIGATION, key, 0) != 0) {
            return;
        }
    }
    const int count = static_cast<int>(items_.size());
    if (key == VK_DOWN && selected_ + 1 < count) {
        Select(selected_ + 1, key);
    } else if (key == VK_UP && selected_ >= 0) {
        Select(selected_ - 1, key);
    }
}

LRESULT TodayScreen::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                Refresh();
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_PAINT:
            Paint();
            return 0;
        case TODAYM_DRAWWATERMARK:
            if (lParam != 0) {
                DrawWatermark(*reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam));
            }
            return TRUE;
        case TODAYM_GETCOLOR:
            switch (wParam) {
                case TODAYCOLOR_TEXT:
                    return RGB(0, 0, 0);
                case TODAYCOLOR_HIGHLIGHT:
                    return RGB(16, 52, 140);
                case TODAYCOLOR_HIGHLIGHTEDTEXT:
                    return RGB(255, 255, 255);
                default:
                    return RGB(0, 0, 0);
            }
        case TODAYM_TOOKSELECTION: {
            const int index = IndexOf(reinterpret_cast<HWND>(wParam));
            if (index >= 0) {
                selected_ = index;  // the item took it itself: no RECEIVEDSELECTION
                RECT line{0, 0, 10000, kDateHeight};
                InvalidateRect(window_, &line, FALSE);
            }
            return 0;
        }
        case WM_KEYDOWN:
            // The player's keys come first; the rest move the keyboard selection.
            if (TodayItem* player = FirstAutomated(); player != nullptr && HandlePlayerKey(*player, wParam)) {
                return 0;
            }
            Navigate(wParam);
            return 0;
        case WM_DROPFILES:
            if (TodayItem* player = FirstAutomated(); player != nullptr && wParam != 0) {
                OpenInItem(*player, reinterpret_cast<const ui::DroppedFiles*>(wParam)->locations);
            }
            return 0;
        case WM_LBUTTONDOWN:
            // A tap on the date line or the empty screen takes the selection back.
            SetFocus(window_);
            Select(-1, 0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace host
