// Posting, peeking and dispatching on plain message loops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <vector>

#include "MessageLog.h"
#include "platform/messages.h"
#include "platform/sync.h"

namespace {

using Record = testsupport::MessageLog;

// Both ids sit above WM_APP, so they cannot clash with system messages.
constexpr UINT kSenderMessage = WM_APP + 1;
constexpr UINT kDone = WM_APP + 2;

// How many messages each posting thread sends; TOVREL_STRESS raises it for long runs.
int PostsPerThread() {
    // Only whether the variable is set matters; any value, even an empty one, picks the long run.
    const char* stress = std::getenv("TOVREL_STRESS");
    return stress != nullptr ? 200000 : 10000;
}

TEST(MessageQueue, ManyThreadsPostingKeepOrderPerSenderAndLoseNothing) {
    constexpr int kThreads = 4;
    const int perThread = PostsPerThread();
    Record record;
    HWND window = record.NewWindow();

    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda copies window, t and perThread by value, so each thread has its own t. The
        // sender index goes in wParam and the sequence number in lParam.
        senders.emplace_back([=] {
            for (int i = 0; i < perThread; ++i) {
                ASSERT_TRUE(PostMessageW(window, kSenderMessage, static_cast<WPARAM>(t), i));
            }
            // kDone follows a sender's own posts, so when per-sender order holds, every post from
            // that thread has already been read when its kDone arrives.
            PostMessageW(window, kDone, static_cast<WPARAM>(t), 0);
        });
    }

    std::vector<LPARAM> next(kThreads, 0);
    int done = 0;
    MSG msg;
    bool inOrder = true;
    // The loop reads until all four senders have sent kDone; a result of 0 (quit) or -1 (error)
    // also ends it.
    while (done < kThreads && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == kDone) {
            ++done;
        } else if (msg.message == kSenderMessage) {
            // One mismatch leaves inOrder false for good. Setting next from the message itself
            // means a gap shows up once rather than at every later message.
            inOrder = inOrder && msg.lParam == next[msg.wParam];
            next[msg.wParam] = msg.lParam + 1;
        }
    }
    for (auto& s : senders) {
        s.join();
    }
    EXPECT_TRUE(inOrder);
    for (int t = 0; t < kThreads; ++t) {
        // next starts at 0 and rises by one per message, so it reaches perThread, for example
        // 10000, only if no post was lost.
        EXPECT_EQ(next[t], perThread) << "sender " << t;
    }
    DestroyWindow(window);
}

TEST(MessageQueue, PeekFiltersByRangeAndWindowAndRemovesOnlyWhenAsked) {
    Record first;
    Record second;
    HWND a = first.NewWindow();
    HWND b = second.NewWindow();
    PostMessageW(a, WM_USER + 1, 1, 0);
    PostMessageW(b, WM_USER + 5, 2, 0);
    PostMessageW(a, WM_USER + 5, 3, 0);
    // A null window posts a thread message. The queue now holds, in order: a +1 (1), b +5 (2), a
    // +5 (3), thread +9 (4).
    PostMessageW(nullptr, WM_USER + 9, 4, 0);

    MSG msg;
    // Range and window filters.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, a, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // That a +5 was removed by the call above, so the same peek now finds nothing.
    EXPECT_FALSE(PeekMessageW(&msg, a, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    // The +9 thread message lies outside 6..8, so the range bounds are honoured at both ends.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 6, WM_USER + 8, PM_REMOVE));

    // What is left comes out in posting order, the thread message with a null window.
    std::vector<WPARAM> order;
    // A range of 0, 0 matches every message, and a null window filter also returns thread
    // messages.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.wParam);
        if (msg.wParam == 4) {
            EXPECT_EQ(msg.hwnd, nullptr);
        }
    }
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 4}));
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(MessageQueue, DestroyWindowSendsDestroyDropsQueuedMessagesAndInvalidatesHandle) {
    Record record;
    HWND window = record.NewWindow();
    PostMessageW(window, WM_USER, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    // Only WM_DESTROY was recorded, so the queued WM_USER was dropped and never dispatched.
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries[0].message, WM_DESTROY);

    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    // Sending to a dead handle returns 0 without reaching the handler.
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(window));
    // A new window never reuses the old handle.
    HWND next = record.NewWindow();
    EXPECT_NE(next, window);
    DestroyWindow(next);
}

TEST(MessageQueue, QuitEndsGetMessageAfterEarlierPosts) {
    Record record;
    HWND window = record.NewWindow();
    PostMessageW(window, WM_USER, 7, 0);
    PostQuitMessage(3);
    MSG msg;
    std::vector<UINT> seen;
    BOOL more;
    // GetMessage hands back the earlier post before it returns FALSE for the quit, and WM_QUIT is
    // never dispatched.
    while ((more = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        DispatchMessageW(&msg);
        seen.push_back(msg.message);
    }
    EXPECT_EQ(more, FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    // The exit code given to PostQuitMessage comes back in wParam.
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(seen, std::vector<UINT>{WM_USER});
    ASSERT_EQ(record.entries.size(), 1u);
    DestroyWindow(window);
}

TEST(MessageQueue, ThreadMessagesReachTheNamedThreadOnly) {
    std::atomic<DWORD> workerId{0};
    std::atomic<bool> ready{false};
    std::vector<WPARAM> received;
    std::thread worker([&] {
        MSG msg;
        // The queue is made before the id is published, so the posts below cannot reach a thread
        // with no queue yet.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        workerId = GetCurrentThreadId();
        ready = true;
        // received is filled only here and read only after join, so the two threads never touch it
        // at the same time.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            received.push_back(msg.wParam);
        }
    });
    while (!ready) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(PostThreadMessageW(workerId, WM_APP, 1, 0));
    EXPECT_TRUE(PostThreadMessageW(workerId, WM_APP, 2, 0));
    // WM_QUIT makes GetMessage return 0, ending the worker's loop; it is not added to received.
    EXPECT_TRUE(PostThreadMessageW(workerId, WM_QUIT, 0, 0));
    worker.join();
    EXPECT_EQ(received, (std::vector<WPARAM>{1, 2}));
    // The thread has ended: its id no longer takes messages.
    EXPECT_FALSE(PostThreadMessageW(workerId, WM_APP, 3, 0));
}

TEST(MessageQueue, LatestMessageUpdatesTheNewestWaitingOneOfItsWindowInPlace) {
    Record record;
    HWND a = record.NewWindow();
    HWND b = record.NewWindow();
    // Planned queue: a(2,20), a state, a(4,40), b(9,90), a(5,50). The first post is merged into by
    // the second, and 4,40 replaces 3,30 where 3,30 stood.
    constexpr UINT kLevels = WM_APP + 10, kState = WM_APP + 11;
    EXPECT_TRUE(PostLatestMessage(a, kLevels, 1, 10));
    EXPECT_TRUE(PostLatestMessage(a, kLevels, 2, 20));  // updates the waiting one
    EXPECT_TRUE(PostMessageW(a, kState, 0, 0));
    EXPECT_TRUE(PostLatestMessage(a, kLevels, 3, 30));  // behind the state message: a new one
    EXPECT_TRUE(PostLatestMessage(b, kLevels, 9, 90));  // another window's: its own
    EXPECT_TRUE(PostLatestMessage(a, kLevels, 4, 40));  // b's message does not stand between
    EXPECT_TRUE(PostMessageW(a, kLevels, 5, 50));       // a plain post is never merged
    // A null window is refused, so this helper cannot post a thread message.
    EXPECT_FALSE(PostLatestMessage(nullptr, kLevels, 0, 0));

    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
    std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> got;
    for (const MSG& m : record.entries) got.emplace_back(m.hwnd, m.message, m.wParam, m.lParam);
    const std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> want = {{a, kLevels, 2, 20},
                                                                      {a, kState, 0, 0},
                                                                      {a, kLevels, 4, 40},
                                                                      {b, kLevels, 9, 90},
                                                                      {a, kLevels, 5, 50}};
    EXPECT_EQ(got, want);

    DestroyWindow(b);
    // After the window is destroyed, posting to it fails here as it does for plain posts.
    EXPECT_FALSE(PostLatestMessage(b, kLevels, 0, 0));
    DestroyWindow(a);
}

TEST(MessageQueue, LatestMessagesFromAnotherThreadArriveInOrderEndingWithTheLast) {
    Record record;
    HWND window = record.NewWindow();
    constexpr UINT kLevels = WM_APP + 10;
    const int posts = PostsPerThread();
    // The poster may merge into a message that is still waiting, so the reader can see fewer than
    // posts entries. Each one it sees must still be newer than the one before.
    std::thread poster([=] {
        for (int i = 1; i <= posts; ++i) {
            ASSERT_TRUE(PostLatestMessage(window, kLevels, static_cast<WPARAM>(i), 0));
        }
        PostMessageW(window, kDone, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
        // No quit is posted, so the loop stops on kDone. kDone is dispatched first, so it is the
        // last entry and the final level is second to last.
        if (msg.message == kDone) break;
    }
    poster.join();
    ASSERT_GE(record.entries.size(), 2u);
    EXPECT_EQ(record.entries[record.entries.size() - 2].wParam, static_cast<WPARAM>(posts));
    bool increasing = true;
    // The bound i + 1 < size leaves out the kDone entry, whose wParam is 0.
    for (std::size_t i = 1; i + 1 < record.entries.size(); ++i) {
        increasing = increasing && record.entries[i].wParam > record.entries[i - 1].wParam;
    }
    EXPECT_TRUE(increasing);
    DestroyWindow(window);
}

}  // namespace
