// Keys and signals for the player mode, turned into messages posted to a window of the main
// thread's message loop. Keys are read only when standard input is a terminal (it is switched to
// unbuffered, silent input and restored when the object goes).
//   space: pause/resume   left/right: seek -/+10 s   n: next file   q: quit
//   SIGUSR1: pause/resume   SIGUSR2: next file   SIGRTMIN / SIGRTMIN+1: seek +10 / -10 s
//   SIGINT, SIGTERM: quit
#pragma once

#include <atomic>
#include <thread>

#include "platform/messages.h"

enum class PlayCommand : WPARAM { PauseResume = 1, SeekBack, SeekForward, Next, Quit };

// The message that carries a PlayCommand in wParam.
constexpr UINT PLAY_MSG_COMMAND = WM_APP + 1;

class ConsoleInput {
public:
    explicit ConsoleInput(HWND target);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    bool KeysEnabled() const { return keys_; }

private:
    void Run();
    HWND target_;
    bool keys_ = false;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};
