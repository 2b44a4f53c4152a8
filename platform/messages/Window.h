// The window object behind an HWND. The core knows a window's owner thread, queue, procedure
// and user data; the UI layer hangs its own part (a widget, a paint surface) on `attachment`.
//
// Handles are numbers that are never reused, so a stale handle stays invalid (IsWindow false)
// instead of naming a later window. FindWindowObject may be called from any thread; the
// mutable fields (procedure, userData, attachment, destroying) belong to the owner thread.
#pragma once

#include <memory>
#include <vector>

#include "messages/ThreadQueue.h"
#include "platform/messages.h"

namespace messages {

// The UI layer's part of a window. Both hooks run on the owner thread inside DestroyWindow.
class WindowAttachment {
public:
    virtual ~WindowAttachment() = default;
    // Before WM_DESTROY reaches the procedure: destroy child windows here.
    virtual void BeforeDestroy(HWND) {}
    // After WM_DESTROY, while the handle is still valid.
    virtual void AfterDestroy(HWND) {}
};

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;

    // Owner thread only.
    WNDPROC procedure = nullptr;
    void* userData = nullptr;
    std::unique_ptr<WindowAttachment> attachment;
    bool destroying = false;
};

// Creates and registers a window owned by the calling thread.
std::shared_ptr<Window> CreateWindowObject(WNDPROC procedure, void* userData);
// Any thread: the live window behind a handle, or null.
std::shared_ptr<Window> FindWindowObject(HWND window);
// The live windows of one thread, in creation order.
std::vector<std::shared_ptr<Window>> WindowsOfThread(DWORD threadId);
// Owner thread: runs the procedure (0 when it has none).
LRESULT CallProcedure(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam);
// Removes the handle from the registry (DestroyWindow's last step, thread exit).
void UnregisterWindow(HWND window);

}  // namespace messages
