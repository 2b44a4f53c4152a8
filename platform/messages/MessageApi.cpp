// The public message functions over the thread queues and the window registry.
#include "messages/ThreadQueue.h"
#include "messages/Window.h"
#include "platform/messages.h"
#include "platform/sync.h"

namespace {

// Last-error codes: an unknown or destroyed window handle, a thread with no queue or a closed
// queue, and a window that belongs to another thread.
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr DWORD kErrorAccessDenied = 5;

// Every message built here carries the current tick count from MessageTime and a zero point.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, messages::MessageTime(), {0, 0}};
}

}  // namespace

HWND CreateMessageWindow(WNDPROC procedure, void* userData) {
    return messages::CreateWindowObject(procedure, userData)->handle;
}

void* GetMessageWindowData(HWND window) {
    auto object = messages::FindWindowObject(window);
    return object ? object->userData : nullptr;
}

// Only the owning thread may destroy a window. The destroying flag makes a nested call from the
// WM_DESTROY handler return TRUE without repeating the teardown.
BOOL DestroyWindow(HWND window) {
    auto object = messages::FindWindowObject(window);
    if (!object) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    if (object->threadId != GetCurrentThreadId()) {
        SetLastError(kErrorAccessDenied);
        return FALSE;
    }
    if (object->destroying) {
        return TRUE;  // WM_DESTROY's handler destroying its own window again
    }
    object->destroying = true;
    if (object->attachment) {
        object->attachment->BeforeDestroy(window);
    }
    // Timers go before WM_DESTROY is delivered, so none of the window's timers can fire during or
    // after its destruction.
    object->queue->KillTimersOf(window);
    messages::CallProcedure(object, WM_DESTROY, 0, 0);
    if (object->attachment) {
        object->attachment->AfterDestroy(window);
    }
    // The window is unregistered before its queued messages are discarded. Later lookups then
    // fail, so posts made after this point fail instead of leaving messages that name the dead
    // window.
    messages::UnregisterWindow(window);
    object->queue->DiscardMessagesFor(window);
    object->attachment.reset();
    return TRUE;
}

BOOL IsWindow(HWND window) { return messages::FindWindowObject(window) ? TRUE : FALSE; }

DWORD GetWindowThreadId(HWND window) {
    auto object = messages::FindWindowObject(window);
    return object ? object->threadId : 0;
}

// A null window posts a thread message to the caller's own queue. Post fails only once that queue
// is closed, and this path sets no last error.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) {
        return messages::CurrentQueue()->Post(MakeMessage(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
    }
    auto object = messages::FindWindowObject(window);
    if (!object) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    return object->queue->Post(MakeMessage(window, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostLatestMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto object = messages::FindWindowObject(window);
    if (!object) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    // Coalescing: if the newest queued message for this window is the same message, it takes the
    // new parameters in place of a second copy.
    return object->queue->PostOrUpdate(MakeMessage(window, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = messages::FindQueue(threadId);
    // One error covers both a thread that never used messages and one whose queue has closed.
    if (!queue || !queue->Post(MakeMessage(nullptr, message, wParam, lParam))) {
        SetLastError(kErrorInvalidThreadId);
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto object = messages::FindWindowObject(window);
    if (!object) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    // A send on the owning thread calls the procedure directly and skips the queue. A cross-thread
    // send blocks, runs messages sent to this thread meanwhile, and answers 0 if the target thread
    // ends first.
    if (object->threadId == GetCurrentThreadId()) {
        return messages::CallProcedure(object, message, wParam, lParam);
    }
    auto target = object->queue;
    return target->SendAndWait(MakeMessage(window, message, wParam, lParam), *messages::CurrentQueue());
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        return FALSE;
    }
    // PM_REMOVE is the only bit of removeFlags that is looked at.
    return messages::CurrentQueue()->Peek(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

// Answers -1 for a null msg or a filter window that no longer exists. Otherwise it answers FALSE
// only for WM_QUIT.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (msg == nullptr || (window != nullptr && !IsWindow(window))) {
        SetLastError(kErrorInvalidWindowHandle);
        return -1;
    }
    auto queue = messages::CurrentQueue();
    for (;;) {
        if (queue->Peek(msg, window, filterMin, filterMax, true)) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Wait can return without a matching message, for example on a due timer outside the
        // filter, so the loop peeks again.
        queue->Wait();
    }
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    // lParam of a WM_TIMER from TakeDueTimer is the timer procedure. HasTimer ensures only a live
    // timer's procedure runs, and it gets GetTickCount as its time.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (messages::CurrentQueue()->HasTimer(msg->hwnd, msg->wParam, procedure)) {
            procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        }
        return 0;
    }
    auto object = messages::FindWindowObject(msg->hwnd);
    // Messages for destroyed windows or windows of other threads are dropped with result 0.
    if (!object || object->threadId != GetCurrentThreadId()) {
        return 0;
    }
    return messages::CallProcedure(object, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) {
    // No keyboard translation: the device's keys reach windows as they are.
    return FALSE;
}

void PostQuitMessage(int exitCode) { messages::CurrentQueue()->PostQuit(exitCode); }

UINT_PTR SetTimer(HWND window, UINT_PTR timerId, UINT milliseconds, TIMERPROC procedure) {
    // A window timer lives in the caller's queue, so the window must belong to the calling thread.
    if (window != nullptr) {
        auto object = messages::FindWindowObject(window);
        if (!object || object->threadId != GetCurrentThreadId()) {
            SetLastError(kErrorInvalidWindowHandle);
            return 0;
        }
    }
    return messages::CurrentQueue()->SetTimer(window, timerId, milliseconds, procedure);
}

BOOL KillTimer(HWND window, UINT_PTR timerId) {
    // Only the calling thread's own timers can be killed.
    return messages::CurrentQueue()->KillTimer(window, timerId) ? TRUE : FALSE;
}
