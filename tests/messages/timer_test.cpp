// Timers on plain message loops.
#include <gtest/gtest.h>

#include <vector>

#include "platform/messages.h"
#include "platform/sync.h"

namespace {

std::vector<UINT_PTR> g_fired;

void RecordTimer(HWND, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER) {
        g_fired.push_back(id);
    }
}

LRESULT TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER) {
        g_fired.push_back(wParam + 100);
        if (g_fired.size() >= 6) {
            KillTimer(window, wParam);
            PostQuitMessage(0);
        }
    }
    return 0;
}

TEST(Timers, WindowTimerRepeatsUntilKilledAndProcedureTimerCallsItsProcedure) {
    g_fired.clear();
    HWND window = CreateMessageWindow(TimerWindowProc, nullptr);
    ASSERT_EQ(SetTimer(window, 7, 10, nullptr), 7u);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(g_fired, std::vector<UINT_PTR>(6, 107));
    EXPECT_FALSE(KillTimer(window, 7));  // already killed

    g_fired.clear();
    const UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTimer);
    ASSERT_NE(id, 0u);
    while (g_fired.size() < 2 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(g_fired, (std::vector<UINT_PTR>{id, id}));
    EXPECT_TRUE(KillTimer(nullptr, id));
    DestroyWindow(window);
}

TEST(Timers, PostedMessagesComeBeforeDueTimerAndDestroyKillsTimers) {
    g_fired.clear();
    HWND window = CreateMessageWindow(TimerWindowProc, nullptr);
    SetTimer(window, 1, 10, nullptr);
    Sleep(30);
    PostMessageW(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // the next period is not due

    DestroyWindow(window);
    Sleep(20);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Timers, ForgedTimerMessageDoesNotCallAnyProcedure) {
    g_fired.clear();
    MSG forged{nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(&RecordTimer), 0, {0, 0}};
    DispatchMessageW(&forged);
    EXPECT_TRUE(g_fired.empty());
}

}  // namespace
