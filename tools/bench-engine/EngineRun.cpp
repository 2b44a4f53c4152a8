/*
 * Plays one file to its end through the engine. A message window receives the engine's
 * notifications, and its procedure sets the caller's flag when a Stopped state arrives, which ends
 * the loop.
 */
#include "EngineRun.h"

#include "platform/messages.h"

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == ENGINE_MSG_STATE && wParam == static_cast<WPARAM>(PlayState::Stopped)) {
        *static_cast<bool*>(GetMessageWindowData(window)) = true;
    }
    return 0;
}

}  // namespace

bool PlayToEnd(PlayerEngine& engine, const std::u16string& path) {
    bool ended = false;
    HWND window = CreateMessageWindow(&Procedure, &ended);
    engine.SetNotifyWindow(window);
    // If Open or Play fails, the loop below is skipped, so a failed start never waits for Stopped.
    bool ok = engine.Open(path.c_str()) && engine.Play();
    MSG msg;
    while (ok && !ended && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    engine.SetNotifyWindow(nullptr);
    DestroyWindow(window);
    return ok;
}
