/*
 * Creates the item window and routes its messages. InitializeCustomItem registers the class and
 * makes a child window as wide as the screen, and ItemWindowProc passes each message to a named
 * handler. The pen handlers repaint the skin's background rectangle whenever the skin interaction
 * reports a change, and the engine's posted messages drive track ends and the level meters. On
 * destruction the listener is dropped, the resume point saved and the timer stopped, and the
 * engine goes last.
 */
#include "shell/ItemWindow.h"

#include <cstdint>

#include "resources/Resources.h"
#include "shell/ItemAutomation.h"
#include "shell/PlayerControl.h"
#include "shell/PlayerShell.h"
#include "shell/ResumeFile.h"
#include "shell/SkinInteraction.h"

extern "C" __attribute__((visibility("default"))) HWND InitializeCustomItem(TODAYLISTITEM* item,
                                                                            HWND parent) {
    // A missing or disabled item record gets null, and no class is registered.
    if (item == nullptr || item->fEnabled == 0) {
        return nullptr;
    }
    RegisterItemClass();
    // Cleared before creation, so a failed creation leaves null rather than a stale handle.
    Shell().State().itemWindow = nullptr;
    // The window starts 0 pixels high; its height comes later from the refresh protocol.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    // A failed registration is not reported; creation then fails and the host gets null.
    Shell().State().itemWindow =
        CreateWindowExW(0, resources::String(IDS_ITEM_CLASS), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, width, 0,
                        parent, nullptr, Shell().State().instance, nullptr);
    return Shell().State().itemWindow;
}

bool RegisterItemClass() {
    const LPCWSTR className = resources::String(IDS_ITEM_CLASS);
    UnregisterClassW(className, Shell().State().instance);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ItemWindowProc;
    windowClass.hInstance = Shell().State().instance;
    // Never used for painting: the item answers WM_ERASEBKGND itself.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
    windowClass.lpszClassName = className;
    return RegisterClassW(&windowClass) != 0;
}

LRESULT ItemWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Signed: a drag that leaves the item on the left or at the top arrives below zero.
    const int x = std::int16_t(LOWORD(std::uintptr_t(lParam)));
    const int y = std::int16_t(HIWORD(std::uintptr_t(lParam)));
    switch (message) {
        case WM_DESTROY:
            OnItemDestroy();
            return 0;
        // WM_ACTIVATE is answered without default processing.
        case WM_ACTIVATE:
            return 0;
        case WM_PAINT:
            OnItemPaint(window);
            return 0;
        case WM_ERASEBKGND:
            return OnItemEraseBackground(window, reinterpret_cast<HDC>(wParam));
        case WM_MOUSEMOVE:
            OnItemPenMove(x);
            return 0;
        case WM_LBUTTONDOWN:
            OnItemPenDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            OnItemPenUp();
            return 0;
        case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
            return OnQueryRefreshCache(reinterpret_cast<TODAYLISTITEM*>(wParam)) ? TRUE : FALSE;
        // Both are claimed as handled by returning 1.
        case WM_TODAYCUSTOM_RECEIVEDSELECTION:
        case WM_TODAYCUSTOM_USERNAVIGATION:
            return 1;
        case ENGINE_MSG_STATE:
            OnEngineState(wParam);
            return 0;
        case ENGINE_MSG_LEVELS:
            OnEngineLevels(int(wParam), int(lParam));
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void OnItemDestroy() {
    ForgetItemListener();
    SaveResumeAtExit();
    KillTimer(Shell().State().itemWindow, PLAYER_TIMER_ID);
    ForgetNotice();
    // The engine's destructor ends the run and waits for its playback thread: nothing is posted
    // to the item after this.
    DestroyEngine();
}

namespace {

void InvalidateWholeItem() {
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().BackgroundRect(), FALSE);
}

}  // namespace

void OnItemPenDown(int x, int y) {
    if (OnPenDown(Shell().View(), x, y)) {
        // FALSE asks for no erase, so no WM_ERASEBKGND is sent and no fresh watermark is drawn;
        // the next paint then draws from the background already captured.
        InvalidateWholeItem();
    }
}

void OnItemPenMove(int x) {
    if (OnPenMove(Shell().View(), x)) {
        InvalidateWholeItem();
    }
}

void OnItemPenUp() {
    if (OnPenUp(Shell().View())) {
        InvalidateWholeItem();
    }
}

void OnEngineState(WPARAM state) {
    // Only the stopped state is acted on here; the other states posted by the engine are ignored.
    if (state == WPARAM(PlayState::Stopped)) {
        OnTrackEnded();
    }
}

void OnEngineLevels(int left, int right) {
    if (!Shell().State().isPlaying) {
        return;  // late values of a stopped run
    }
    // Channel 0 is left and 1 is right. Only the level area is invalidated, and UpdateWindow
    // paints it at once instead of waiting for the queue.
    Shell().View().SetLevels(0, left);
    Shell().View().SetLevels(1, right);
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().Element(LevelArea).placement, FALSE);
    UpdateWindow(Shell().State().itemWindow);
}
