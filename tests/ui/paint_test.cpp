// Painting: erase before paint only when asked, UpdateWindow paints at once, the paint context
// is clipped to what was invalidated, and the screen shows the window's surface.
#include <vector>

#include "UiFixture.h"

namespace {

// Shared between the fixture and PaintProc through GWL_USERDATA: messages keeps the order of erase
// and paint messages, eraseFlags keeps one fErase per BeginPaint, fill picks the paint colour, and
// answerErase picks whether the erase is done.
struct PaintLog {
    std::vector<UINT> messages;
    std::vector<BOOL> eraseFlags;
    COLORREF fill = RGB(255, 0, 0);
    bool answerErase = true;
};

// Until the fixture stores the log pointer, the user data is null and every message goes to
// DefWindowProcW, so nothing sent during CreateWindowExW is logged.
LRESULT PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = reinterpret_cast<PaintLog*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (log == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
        case WM_ERASEBKGND: {
            log->messages.push_back(message);
            // Returning 0 reports the erase as not done; the third test case expects BeginPaint to
            // report fErase TRUE then.
            if (!log->answerErase) {
                return 0;
            }
            RECT all;
            GetClientRect(window, &all);
            // The erase fills the whole client area blue, and the brush is deleted once used.
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(reinterpret_cast<HDC>(wParam), &all, blue);
            DeleteObject(blue);
            return 1;
        }
        case WM_PAINT: {
            log->messages.push_back(message);
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            // One entry per BeginPaint, so the erase test can assert that each invalidation
            // produced exactly one paint.
            log->eraseFlags.push_back(ps.fErase);
            // Draws everywhere: the clip keeps it to the invalidated part.
            RECT all;
            GetClientRect(window, &all);
            HBRUSH brush = CreateSolidBrush(log->fill);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            EndPaint(window, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Each test gets an 80x60 window at (10, 40) with the log attached, already shown and with its
// first paint flushed.
class UiPainting : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaintProc;
        wc.lpszClassName = u"PaintWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, u"PaintWindow", nullptr, 0, 10, 40, 80, 60, nullptr, nullptr, nullptr,
                                  nullptr);
        SetWindowLongPtrW(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&log_));
        ShowWindow(window_, SW_SHOW);
        // The first show queues erase and paint; running the loop and clearing both logs lets each
        // test start from empty logs.
        ui::RunFor(10);
        log_.messages.clear();
        log_.eraseFlags.clear();
    }
    void TearDown() override {
        // The window goes before the class, since a class with live windows cannot be
        // unregistered.
        DestroyWindow(window_);
        UnregisterClassW(u"PaintWindow", nullptr);
        UiTest::TearDown();
    }

    HWND window_ = nullptr;
    PaintLog log_;
};

TEST_F(UiPainting, EraseComesBeforePaintOnlyWhenAskedAndAnUnansweredEraseIsReported) {
    struct Case {
        BOOL erase;
        bool answer;
        std::vector<UINT> expected;
        BOOL fErase;
    } cases[] = {
        {FALSE, true, {WM_PAINT}, FALSE},
        {TRUE, true, {WM_ERASEBKGND, WM_PAINT}, FALSE},
        {TRUE, false, {WM_ERASEBKGND, WM_PAINT}, TRUE},
    };
    for (const Case& c : cases) {
        log_.messages.clear();
        log_.eraseFlags.clear();
        log_.answerErase = c.answer;
        // The third argument asks for an erase; FALSE must yield WM_PAINT alone.
        InvalidateRect(window_, nullptr, c.erase);
        ui::RunFor(10);
        EXPECT_EQ(log_.messages, c.expected) << "erase " << c.erase;
        // An ASSERT, so a missing or extra paint stops the case loop instead of indexing past the
        // vector.
        ASSERT_EQ(log_.eraseFlags.size(), 1u);
        EXPECT_EQ(log_.eraseFlags[0], c.fErase);
    }
}

TEST_F(UiPainting, UpdateWindowPaintsAtOnceAndOnlyTheInvalidatedPartChanges) {
    log_.fill = RGB(255, 0, 0);
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    // UpdateWindow sends WM_PAINT directly: no RunFor has been called yet.
    EXPECT_EQ(log_.messages, std::vector<UINT>{WM_PAINT});  // before any event loop turn
    EXPECT_EQ(ui::WindowPixel(window_, 70, 50), RGB(255, 0, 0));

    log_.fill = RGB(0, 255, 0);
    RECT part{0, 0, 20, 10};
    InvalidateRect(window_, &part, FALSE);
    // Only {0,0,20,10} was invalidated, so the green fill is clipped there: (5,5) is inside and
    // turns green, while (30,5) and (5,20) are outside and stay red.
    UpdateWindow(window_);
    EXPECT_EQ(ui::WindowPixel(window_, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(ui::WindowPixel(window_, 30, 5), RGB(255, 0, 0));
    EXPECT_EQ(ui::WindowPixel(window_, 5, 20), RGB(255, 0, 0));
    // Nothing left to paint: a second update sends nothing.
    log_.messages.clear();
    // The previous paint emptied the update region, so there is nothing to send.
    UpdateWindow(window_);
    EXPECT_TRUE(log_.messages.empty());

    // The screen shows the surface at the window's place (10, 40).
    ui::RunFor(10);
    // Client (5,5) lands at screen (15,45) and client (40,30) at (50,70).
    EXPECT_EQ(ui::ScreenPixel(10 + 5, 40 + 5), RGB(0, 255, 0));
    EXPECT_EQ(ui::ScreenPixel(10 + 40, 40 + 30), RGB(255, 0, 0));
}

TEST_F(UiPainting, HiddenWindowsWaitToPaintAndGetDcDrawsOutsidePaint) {
    ShowWindow(window_, SW_HIDE);
    // The window is hidden, so the loop must deliver nothing until it is shown again; the TRUE
    // here is why the erase comes before the paint.
    InvalidateRect(window_, nullptr, TRUE);
    ui::RunFor(10);
    EXPECT_TRUE(log_.messages.empty());
    ShowWindow(window_, SW_SHOW);
    ui::RunFor(10);
    EXPECT_EQ(log_.messages, (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));

    HDC dc = GetDC(window_);
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 1, 1, RGB(9, 8, 7));
    ReleaseDC(window_, dc);
    // Drawing through GetDC outside WM_PAINT reaches the surface with no invalidation.
    EXPECT_EQ(ui::WindowPixel(window_, 1, 1), RGB(9, 8, 7));
    // A window can copy from its own paint context (what the item does with the watermark).
    log_.fill = RGB(1, 2, 3);
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    HDC own = GetDC(window_);
    HDC memory = CreateCompatibleDC(own);
    HBITMAP copy = CreateCompatibleBitmap(own, 80, 60);
    HGDIOBJ old = SelectObject(memory, copy);
    // The 80x60 copy covers the whole client area, so its centre (40,30) must hold the paint
    // colour.
    BitBlt(memory, 0, 0, 80, 60, own, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(memory, 40, 30), RGB(1, 2, 3));
    // The original bitmap is selected back before the copy is deleted, as GDI requires of a bitmap
    // still in a DC.
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(window_, own);
}

}  // namespace
