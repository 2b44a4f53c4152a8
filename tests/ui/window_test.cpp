// Windows joined to Qt's event loop: creation and destruction order, posted messages from other
// threads under load, timers, message boxes in a nested loop.
#include <atomic>
#include <thread>
#include <vector>

#include "UiFixture.h"
#include "platform/sync.h"

namespace {

struct Log {
    std::vector<UINT> messages;
};

// The Log pointer arrives as lpCreateParams and is stored at WM_CREATE, so logging starts with
// WM_CREATE. Paint, erase, activate, show, move and size are filtered out so the tests can compare
// exact lists of lifecycle and test messages.
LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = reinterpret_cast<Log*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        log = static_cast<Log*>(create->lpCreateParams);
    }
    if (log != nullptr && message != WM_PAINT && message != WM_ERASEBKGND && message != WM_ACTIVATE &&
        message != WM_SHOWWINDOW && message != WM_MOVE && message != WM_SIZE) {
        log->messages.push_back(message);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The class is registered once, through a static initializer, yet each call checks that
// registration worked. A parent adds WS_CHILD, and the title "Log" is what the cross-thread send
// test measures.
HWND MakeWindow(Log* log, HWND parent = nullptr, DWORD style = WS_VISIBLE) {
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = u"TestLogWindow";
        // A system colour index plus one stands for that colour's brush in hbrBackground.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t{COLOR_WINDOW + 1});
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, u"TestLogWindow", u"Log", style | (parent ? WS_CHILD : 0), 0, 30, 100, 50,
                           parent, nullptr, nullptr, log);
}

using UiWindows = UiTest;

TEST_F(UiWindows, ClassRegistrationIsPerNameWithoutCaseAndRefusedWhileWindowsLive) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"CaseClass";
    ASSERT_NE(RegisterClassW(&wc), 0);
    wc.lpszClassName = u"CASECLASS";
    // Class names ignore case: "CASECLASS" collides with "CaseClass", and "caseclass" below
    // creates a window of it.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND window =
        CreateWindowExW(0, u"caseclass", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Refused while the window lives; allowed after DestroyWindow, after which the name no longer
    // creates windows.
    EXPECT_FALSE(UnregisterClassW(u"CaseClass", nullptr));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassW(u"CaseClass", nullptr));
    EXPECT_EQ(CreateWindowExW(0, u"CaseClass", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(UiWindows, DestroyingAParentDestroysChildrenFirstAndInvalidatesHandles) {
    Log parentLog;
    Log childLog;
    HWND parent = MakeWindow(&parentLog);
    HWND child = MakeWindow(&childLog, parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    RECT r;
    // The child's client area is the full 100x50 from MakeWindow.
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(parent));
    // Only WM_CREATE and WM_DESTROY remain after LoggingProc's filter, so the parent's destruction
    // must also have destroyed the child through its own procedure.
    EXPECT_EQ(parentLog.messages, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(childLog.messages, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

// Posted from several threads while the UI thread paints: nothing lost, order kept per sender.
constexpr UINT kLoad = WM_APP + 1;

// next[t] is the lParam expected next from poster t. inOrder stays false after the first mismatch,
// and received counts every post.
struct LoadState {
    std::vector<LPARAM> next;
    int received = 0;
    bool inOrder = true;
    int paints = 0;
};

LRESULT LoadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<LoadState*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (message == kLoad && state != nullptr) {
        // For example, once thread 2's post 0 arrives, next[2] becomes 1; if post 2 arrived before
        // post 1, 1 != 2 would clear inOrder.
        state->inOrder = state->inOrder && state->next[wParam] == lParam;
        state->next[wParam] = lParam + 1;
        ++state->received;
        // Every 500th post invalidates the window, so paints interleave with the flood: 4 x 10000
        // posts give 80 invalidations.
        if (state->received % 500 == 0) {
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    if (message == WM_PAINT && state != nullptr) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT all{0, 0, 50, 50};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(window, &ps);
        ++state->paints;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(UiWindows, PostsFromManyThreadsArriveInOrderWhileTheWindowPaints) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoadProc;
    wc.lpszClassName = u"LoadWindow";
    RegisterClassW(&wc);
    constexpr int kThreads = 4;
    // Setting TOVREL_STRESS raises the load tenfold.
    const int perThread = std::getenv("TOVREL_STRESS") != nullptr ? 100000 : 10000;
    LoadState state;
    state.next.assign(kThreads, 0);
    HWND window = CreateWindowExW(0, u"LoadWindow", nullptr, WS_VISIBLE, 0, 30, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // Captured by value, so each thread keeps its own t and the window handle.
        posters.emplace_back([=] {
            for (int i = 0; i < perThread; ++i) {
                PostMessageW(window, kLoad, static_cast<WPARAM>(t), i);
            }
        });
    }
    // The loop pumps in 5 ms turns, at most 2000 of them, while the threads post, and stops early
    // once every post has arrived.
    for (int spins = 0; spins < 2000 && state.received < kThreads * perThread; ++spins) {
        ui::RunFor(5);
    }
    for (auto& p : posters) {
        p.join();
    }
    ui::RunFor(10);
    EXPECT_EQ(state.received, kThreads * perThread);
    EXPECT_TRUE(state.inOrder);
    EXPECT_GT(state.paints, 1);
    DestroyWindow(window);
    UnregisterClassW(u"LoadWindow", nullptr);
}

// Only the timer procedure appends here, with the timer's id; the int is always 0.
std::vector<std::pair<UINT_PTR, int>> g_ticks;

void CountTick(HWND, UINT, UINT_PTR id, DWORD) { g_ticks.emplace_back(id, 0); }

TEST_F(UiWindows, TimersFireInTheQtLoopWithProcedureOrAsWmTimer) {
    g_ticks.clear();
    Log log;
    HWND window = MakeWindow(&log);
    // Timer 5 has no procedure and must arrive as WM_TIMER; timer 6 calls CountTick instead, and
    // the all_of check below expects only id 6 in g_ticks.
    ASSERT_EQ(SetTimer(window, 5, 20, nullptr), 5u);
    ASSERT_EQ(SetTimer(window, 6, 20, CountTick), 6u);
    auto timerMessages = [&] { return std::count(log.messages.begin(), log.messages.end(), WM_TIMER); };
    for (int i = 0; i < 200 && (timerMessages() < 3 || g_ticks.size() < 3); ++i) {
        ui::RunFor(10);
    }
    KillTimer(window, 5);
    KillTimer(window, 6);
    EXPECT_GE(timerMessages(), 3);
    EXPECT_GE(g_ticks.size(), 3u);
    EXPECT_TRUE(std::all_of(g_ticks.begin(), g_ticks.end(), [](const auto& t) { return t.first == 6; }));
    // Killed timers stay quiet.
    log.messages.clear();
    g_ticks.clear();
    // 60 ms spans three 20 ms periods, yet neither killed timer may fire.
    ui::RunFor(60);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), WM_TIMER), 0);
    EXPECT_TRUE(g_ticks.empty());
    DestroyWindow(window);
}

TEST_F(UiWindows, MessageBoxRunsANestedLoopThatKeepsDeliveringPostsUntilTapped) {
    ui::InstallMessageBoxPresenter();
    Log log;
    HWND window = MakeWindow(&log);
    std::atomic<bool> stop{false};
    // Another thread posts while the box is up; the box is answered by a tap on its button.
    std::thread poster([&] {
        // Five posts 5 ms apart end well before the 150 ms tap, so all five must be delivered by
        // the box's nested loop.
        for (int i = 0; i < 5 && !stop; ++i) {
            PostMessageW(window, WM_APP + 7, 0, 0);
            Sleep(5);
        }
    });
    // A thread timer with id 0 receives its id from SetTimer; it kills itself first so the tap
    // runs only once.
    SetTimer(nullptr, 0, 150, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        // The single OK button sits centred near the box's bottom; find it by scanning.
        const int cx = GetSystemMetrics(SM_CXSCREEN) / 2;
        for (int y = 200; y > 120; y -= 2) {
            ui::Tap(cx, y);
        }
    });
    const int answer = MessageBoxW(window, u"Hello", u"Box", MB_OK);
    stop = true;
    poster.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), WM_APP + 7), 5);
    DestroyWindow(window);
}

TEST_F(UiWindows, CrossThreadSendIsAnsweredByTheQtLoop) {
    Log log;
    HWND window = MakeWindow(&log);
    std::atomic<LRESULT> answer{-1};
    // SendMessageW blocks this thread until the UI thread's loop answers; -1 marks "not yet".
    std::thread sender([&] { answer = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0); });
    for (int i = 0; i < 200 && answer == -1; ++i) {
        ui::RunFor(5);
    }
    sender.join();
    EXPECT_EQ(answer, 3);  // "Log"
    DestroyWindow(window);
}

}  // namespace

namespace {

TEST_F(UiWindows, CursorsAreTheSystemOnesAndSetCursorReturnsThePrevious) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    // With a non-null instance, the system cursor id is looked up there and not found.
    EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(std::uintptr_t{1}), IDC_WAIT), nullptr);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    // SetCursor returns the previous cursor even when clearing it, and returns null after a clear.
    EXPECT_EQ(SetCursor(nullptr), wait);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
}

}  // namespace
