// SendMessageW across threads: the procedure runs on the owner thread and the sender waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/messages.h"
#include "platform/sync.h"

namespace {

constexpr UINT kAsk = WM_APP + 10;
constexpr UINT kAskBack = WM_APP + 11;

struct Owner {
    DWORD threadId = 0;
    HWND peer = nullptr;  // the other thread's window, for kAskBack
};

LRESULT AnswerProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    auto* owner = static_cast<Owner*>(GetMessageWindowData(window));
    if (message == kAsk) {
        // The answer proves which thread ran the procedure.
        return static_cast<LRESULT>(GetCurrentThreadId() == owner->threadId ? wParam * 2 : 0);
    }
    if (message == kAskBack) {
        // Sends back to the thread that is waiting for this very answer.
        return SendMessageW(owner->peer, kAsk, wParam, 0) + 1;
    }
    return 0;
}

// Runs a plain loop with one window on a thread of its own until WM_QUIT.
class LoopThread {
public:
    explicit LoopThread(Owner& owner) : owner_(owner) {
        thread_ = std::thread([this] {
            owner_.threadId = GetCurrentThreadId();
            window_ = CreateMessageWindow(AnswerProc, &owner_);
            ready_ = true;
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                DispatchMessageW(&msg);
            }
            DestroyWindow(window_);
        });
        while (!ready_) {
            std::this_thread::yield();
        }
    }
    ~LoopThread() { Stop(); }
    void Stop() {
        if (thread_.joinable()) {
            PostThreadMessageW(owner_.threadId, WM_QUIT, 0, 0);
            thread_.join();
        }
    }
    HWND window() const { return window_; }

private:
    Owner& owner_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> ready_{false};
    std::thread thread_;
};

TEST(SendMessage, CrossThreadSendRunsOnOwnerAndReturnsItsAnswer) {
    Owner owner;
    LoopThread loop(owner);
    for (WPARAM i = 1; i <= 200; ++i) {
        ASSERT_EQ(SendMessageW(loop.window(), kAsk, i, 0), static_cast<LRESULT>(i * 2));
    }
}

TEST(SendMessage, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    Owner mine;
    mine.threadId = GetCurrentThreadId();
    HWND myWindow = CreateMessageWindow(AnswerProc, &mine);
    Owner other;
    other.peer = myWindow;
    LoopThread loop(other);
    // The other thread answers by sending to this thread, which is blocked in SendMessageW.
    EXPECT_EQ(SendMessageW(loop.window(), kAskBack, 21, 0), 43);
    loop.Stop();
    DestroyWindow(myWindow);
}

TEST(SendMessage, SendToThreadThatEndsIsAnsweredWithZero) {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> release{false};
    Owner owner;
    std::thread shortLived([&] {
        owner.threadId = GetCurrentThreadId();
        window = CreateMessageWindow(AnswerProc, &owner);
        // Never runs a loop: ends once the sender is waiting.
        while (!release) {
            std::this_thread::yield();
        }
    });
    while (window == nullptr) {
        std::this_thread::yield();
    }
    std::thread releaser([&] {
        Sleep(20);
        release = true;
    });
    EXPECT_EQ(SendMessageW(window, kAsk, 5, 0), 0);
    shortLived.join();
    releaser.join();
    EXPECT_FALSE(IsWindow(window));
}

TEST(SendMessage, SentMessagesRunBeforePostedOnesWhilePeeking) {
    Owner owner;
    owner.threadId = GetCurrentThreadId();
    HWND window = CreateMessageWindow(AnswerProc, &owner);
    std::atomic<LRESULT> answer{-1};
    std::thread sender([&] { answer = SendMessageW(window, kAsk, 8, 0); });
    // The send is run by a peek on this thread, even one that finds nothing posted.
    MSG msg;
    while (answer == -1) {
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(answer, 16);
    DestroyWindow(window);
}

}  // namespace
