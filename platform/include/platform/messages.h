// Window handles and message queues. Each window belongs to the thread that created it; each
// such thread has one message queue. PostMessageW works from any thread, never blocks and never
// drops a message; messages posted to one queue are delivered in the order posted.
//
// This core does not depend on Qt: a thread can run a plain GetMessageW/DispatchMessageW loop
// (tests, command-line tools). The UI layer joins the same queues to Qt's event loop.
#pragma once

#include "platform/types.h"

struct PlatformWindow;
using HWND = PlatformWindow*;
using HINSTANCE = struct PlatformModule*;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Timer procedure: window, WM_TIMER, timer id, tick count at dispatch.
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR timerId, DWORD time);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// A window with a procedure and no on-screen presence, owned by the calling thread: what the
// command-line player and tests use to receive posted messages on a plain loop. Destroy it with
// DestroyWindow (which sends WM_DESTROY) on the owner thread; its timers die with it and its
// queued messages are dropped. A thread that ends drops the windows it still owns without
// calling their procedures.
HWND CreateMessageWindow(WNDPROC procedure, void* userData);
void* GetMessageWindowData(HWND window);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Posts to the window's thread queue; a null window posts to the calling thread's queue.
// Fails (FALSE) only for a window that does not exist.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Posts like PostMessageW (to a window, never null), but for a message that carries the latest
// value of something: when the same message for the same window is still waiting, and no other
// message for that window was posted after it, the waiting one takes the new wParam and lParam
// in place and no second message is queued (nor is the owner thread woken again). Order with
// the window's other messages is kept. Any thread.
BOOL PostLatestMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure; from another thread it waits until the owner thread handles it
// (running messages sent to the waiting thread meanwhile). 0 for an invalid window or when the
// owner thread ends first.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Message-range filter: minimum and maximum 0 take every message. A null window filter takes
// messages for any window of the thread and thread messages. Order: messages sent from other
// threads run first; then posted messages in arrival order; then WM_QUIT (only when the
// window filter is null and the range takes it); then WM_TIMER of a due timer.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Blocks until a message arrives; returns 0 for WM_QUIT, -1 on error, else nonzero.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Calls the procedure of msg->hwnd (or the timer procedure of a WM_TIMER); messages of a
// destroyed window are dropped. Must run on the window's own thread.
LRESULT DispatchMessageW(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// The thread that owns a window (0 for an invalid window); any thread may ask.
DWORD GetWindowThreadId(HWND window);

// Timers of the calling thread, on one of its windows or (window null) on the thread itself.
// A due timer yields WM_TIMER when no posted message is waiting; DispatchMessageW calls the
// timer procedure when one was given, else the window procedure. Setting an existing
// (window, id) pair restarts it with the new period. Periods below 10 ms count as 10 ms.
// Returns the timer id (for a null window: a fresh id), 0 on failure (a window of another
// thread). Call both on the window's own thread.
UINT_PTR SetTimer(HWND window, UINT_PTR timerId, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR timerId);
