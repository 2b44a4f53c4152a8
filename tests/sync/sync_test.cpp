/*
 * Checks the recursive Lock with its LockHold guard, and the Win32 synchronization calls these
 * tests reach through platform/sync.h: critical sections, manual- and auto-reset events including
 * named ones, waits on one or many objects, threads with exit codes and priorities, and tick
 * timing. Handle closes kernel handles at scope end. Waiters parks threads on an event and counts
 * their wake-ups. Eventually polls with a deadline, so a check on another thread's progress fails
 * instead of hanging. StressRounds lets TOVREL_STRESS_ROUNDS lengthen the loop-based cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"

namespace {

// Closes a kernel handle at scope end.
class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h) {}
    // Null marks an empty holder, so a default-constructed Handle or a failed create closes
    // nothing.
    ~Handle() {
        if (h_ != nullptr) {
            CloseHandle(h_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// Rounds for the stress cases: short by default, longer with TOVREL_STRESS_ROUNDS.
int StressRounds(int fallback) {
    const char* value = std::getenv("TOVREL_STRESS_ROUNDS");
    // atoi gives 0 for text that is not a number, so zero, negative and non-numeric values all use
    // the fallback: "abc" keeps the default, while "3000" gives 3000 rounds.
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// Polls until `done` holds or about 5 seconds pass.
template <typename F>
bool Eventually(F done) {
    // 5000 passes of Sleep(1) bound the wait at about five seconds, or longer when each sleep
    // overshoots a millisecond.
    for (int i = 0; i < 5000; ++i) {
        if (done()) {
            return true;
        }
        Sleep(1);
    }
    // One last check catches a condition that became true during the final sleep.
    return done();
}

// Lock counts nested acquisitions by its owner, and HoldCount returns to 0 only after as many
// Releases. Extra Releases leave the count at 0 rather than taking it below zero.
TEST(SyncLock, HoldCountAndStrayReleases) {
    Lock lock;
    lock.Acquire();
    lock.Acquire();
    EXPECT_EQ(lock.HoldCount(), 2);
    lock.Release();
    lock.Release();
    lock.Release();  // stray: nothing to leave
    EXPECT_EQ(lock.HoldCount(), 0);

    // A stray Release from another thread must not free a lock this thread holds.
    lock.Acquire();
    // Joined at once, so the stray Release has finished before the count is read.
    std::thread([&] { lock.Release(); }).join();
    EXPECT_EQ(lock.HoldCount(), 1);
    std::atomic<bool> entered{false};
    std::thread contender([&] {
        LockHold hold(lock);
        entered = true;
    });
    // 30 ms gives the contender time to reach LockHold; entered still being false shows that it is
    // blocked on the lock this thread holds.
    Sleep(30);
    EXPECT_FALSE(entered.load());
    // This Release takes the count to 0 and lets the contender in; its LockHold releases again on
    // scope exit, so the count ends at 0.
    lock.Release();
    contender.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock.HoldCount(), 0);
}

// Four threads each increment a plain long rounds times inside a nested pair of LockHolds. A lost
// update would leave counter below 4 × rounds, which is 8000 at the default 2000.
TEST(SyncLock, GuardsACounterAcrossThreads) {
    Lock lock;
    long counter = 0;
    const int rounds = StressRounds(2000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                LockHold outer(lock);
                LockHold inner(lock);  // recursion is allowed
                ++counter;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 4L * rounds);
    // Every LockHold released on scope exit, so no hold remains after the joins.
    EXPECT_EQ(lock.HoldCount(), 0);
}

// Passes if a thread can enter a section it already owns without deadlocking; each Enter is
// matched by a Leave before the Delete.
TEST(SyncCriticalSection, IsRecursive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

// Starts `count` threads that each wait once on `event` and count their wake-ups.
struct Waiters {
    // woken is atomic because the waiters increment it concurrently; a waiter may not be blocked
    // yet when the event is set, and that is still counted correctly because a set event stays set
    // until a wait takes it.
    Waiters(HANDLE event, int count) {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this, event] {
                if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) {
                    ++woken;
                }
            });
        }
    }
    // Joining here means every waiter must wake, so a test that builds Waiters has to let the
    // event release each thread.
    ~Waiters() {
        for (auto& t : threads) {
            t.join();
        }
    }
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
};

// A manual-reset event stays signalled after SetEvent, so all three waiters pass and a later
// zero-timeout wait still succeeds until ResetEvent.
TEST(SyncEvent, ManualResetReleasesEveryWaiter) {
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_NE(event.get(), nullptr);
    Waiters waiters(event.get(), 3);
    ASSERT_TRUE(SetEvent(event.get()));
    EXPECT_TRUE(Eventually([&] { return waiters.woken == 3; }));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);  // still set
    ResetEvent(event.get());
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

// An auto-reset event is consumed by the one waiter it releases, so woken rises by exactly one per
// SetEvent.
TEST(SyncEvent, AutoResetReleasesOneWaiterPerSet) {
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Waiters waiters(event.get(), 3);
    for (int expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(SetEvent(event.get()));
        EXPECT_TRUE(Eventually([&] { return waiters.woken == expected; }));
        // 10 ms gives an extra, unwanted release time to show up before woken is checked again.
        Sleep(10);
        EXPECT_EQ(waiters.woken.load(), expected);
    }
    // Each of the three sets was taken by a waiter, so the event ends unsignalled.
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

TEST(SyncEvent, InitialStateAndTimeouts) {
    // Created signalled and auto-reset, so the first zero-timeout wait succeeds and consumes the
    // signal.
    Handle set(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(set.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(set.get(), 0), WAIT_TIMEOUT);  // the wait reset it

    const DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(set.get(), 40), WAIT_TIMEOUT);
    // The 40 ms wait must really block; requiring 35 ms leaves 5 ms of slack for tick granularity.
    EXPECT_GE(GetTickCount() - start, 35u);
}

TEST(SyncEvent, NamedEventsAreSharedInTheProcess) {
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"ShellReady");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A second create under the same name returns a new handle to the existing event and reports
    // ERROR_ALREADY_EXISTS; its own reset mode and initial state are not applied.
    HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"ShellReady");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"ShellReady");
    ASSERT_NE(opened, nullptr);

    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);  // the second create kept the state
    SetEvent(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // manual reset, as first created

    // Closing these two leaves opened as the last handle, which keeps the event and its set state
    // alive.
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    CloseHandle(opened);
    // After the last handle closes the name is gone, so opening it fails with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"ShellReady"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Wait-any returns the lowest-index signalled handle and consumes only that auto-reset event: b at
// index 1 first, then c at index 2, after which nothing is set and the 20 ms wait times out.
TEST(SyncWait, AnyTakesTheFirstSignalledAndConsumesOnlyIt) {
    Handle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle b(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    Handle c(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    const HANDLE all[] = {a.get(), b.get(), c.get()};
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 20), WAIT_TIMEOUT);
}

// Wait-all is atomic: while b is unset it takes none of the objects, and once all are set it takes
// the auto-reset ones together and leaves the manual-reset one set.
TEST(SyncWait, AllConsumesNothingUntilEveryObjectIsSignalled) {
    Handle a(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    Handle b(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle manual(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    const HANDLE all[] = {a.get(), b.get(), manual.get()};
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_OBJECT_0);  // a was left set; this takes it

    // The check above consumed a, so it is set again before the wait-all.
    SetEvent(a.get());
    std::thread late([&] {
        Sleep(20);
        SetEvent(b.get());
    });
    // Blocks until the thread sets b about 20 ms later; a successful wait-all returns
    // WAIT_OBJECT_0 whatever order the objects were signalled in.
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, INFINITE), WAIT_OBJECT_0);
    late.join();
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
}

// A duplicate handle in one wait-all, a zero count, a null handle and a closed handle all give
// WAIT_FAILED.
TEST(SyncWait, RejectsBadHandlesAndArguments) {
    Handle a(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    const HANDLE twice[] = {a.get(), a.get()};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // After CloseHandle the value names no object, so a wait on it and SetEvent both fail.
    CloseHandle(closed);
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(closed));
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_OBJECT_0);  // a failed wait consumed nothing
}

// Thread body that blocks on the event passed as its parameter and then exits with 42, which the
// tests read back through GetExitCodeThread.
DWORD WaitThenReturn(void* parameter) {
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    return 42;
}

TEST(SyncThread, HandleIsSignalledWithTheExitCode) {
    Handle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD id = 0;
    Handle thread(CreateThread(nullptr, 0, WaitThenReturn, go.get(), 0, &id));
    ASSERT_NE(thread.get(), nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
    // Until the thread ends, its exit code reads STILL_ACTIVE and its handle stays unsignalled.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread.get(), 10), WAIT_TIMEOUT);

    // The engine's start handshake: a started event or the thread's end, whichever is first.
    Handle started(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const HANDLE both[] = {started.get(), thread.get()};
    SetEvent(go.get());
    // started is never set, so the wait-any returns through index 1, the thread handle, once go
    // lets WaitThenReturn finish.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
    EXPECT_EQ(code, 42u);
    // A thread handle stays signalled after the thread ends; a wait does not reset it as it does
    // an auto-reset event.
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);  // stays signalled
}

// Writes its own thread id through the parameter so the test can compare it with the id that
// CreateThread reported.
DWORD ReportId(void* parameter) {
    *static_cast<DWORD*>(parameter) = GetCurrentThreadId();
    return 0;
}

TEST(SyncThread, IdsAndPriorities) {
    DWORD seen = 0;
    DWORD id = 0;
    Handle thread(CreateThread(nullptr, 0, ReportId, &seen, 0, &id));
    // Waiting for the thread to end first ensures seen is written before it is read.
    ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seen, id);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());

    Handle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Handle worker(CreateThread(nullptr, 0, WaitThenReturn, go.get(), 0, nullptr));
    // Raising may be refused by the system; the call still succeeds.
    EXPECT_TRUE(SetThreadPriority(worker.get(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(worker.get()), THREAD_PRIORITY_ABOVE_NORMAL);
    // A value outside the accepted priority levels, such as 99, is rejected with
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(SetThreadPriority(worker.get(), 99));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Releasing go lets the worker return, so it has ended before the Handle closes it.
    SetEvent(go.get());
    EXPECT_EQ(WaitForSingleObject(worker.get(), INFINITE), WAIT_OBJECT_0);
    // A null start routine makes CreateThread fail and return null.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

// Partner thread: each round it waits for events[0] and answers on events[1]. It exits with 1 if a
// ping does not arrive within 5 seconds, so a lost wake-up shows as a nonzero exit code instead of
// a hang.
DWORD PingPong(void* parameter) {
    auto* events = static_cast<HANDLE*>(parameter);
    // The same fallback as the test keeps both sides at the same round count.
    const int rounds = StressRounds(500);
    for (int i = 0; i < rounds; ++i) {
        if (WaitForSingleObject(events[0], 5000) != WAIT_OBJECT_0) {
            return 1;
        }
        SetEvent(events[1]);
    }
    return 0;
}

// Each round this thread sets ping and waits for pong. With auto-reset events, a wake-up lost
// between the threads would stall a round until the 5-second timeout fails it at that round's
// index.
TEST(SyncStress, PingPongAndWaitAllLoseNoWakeUp) {
    const int rounds = StressRounds(500);
    Handle ping(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle pong(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE events[] = {ping.get(), pong.get()};
    Handle partner(CreateThread(nullptr, 0, PingPong, events, 0, nullptr));
    for (int i = 0; i < rounds; ++i) {
        SetEvent(ping.get());
        ASSERT_EQ(WaitForSingleObject(pong.get(), 5000), WAIT_OBJECT_0) << i;
    }
    ASSERT_EQ(WaitForSingleObject(partner.get(), 5000), WAIT_OBJECT_0);
    // Preset to 1 so a failed GetExitCodeThread cannot pass as success.
    DWORD code = 1;
    GetExitCodeThread(partner.get(), &code);
    EXPECT_EQ(code, 0u);

    // Two setters on their own threads; one wait-all takes each pair exactly once.
    Handle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle b(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle ackA(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle ackB(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // Each setter signals its event and then waits for an ack before the next round, so at most
    // one unconsumed set is pending per event and two rounds can never merge into one.
    auto setter = [&](HANDLE event, HANDLE ack) {
        for (int i = 0; i < rounds; ++i) {
            SetEvent(event);
            if (WaitForSingleObject(ack, 5000) != WAIT_OBJECT_0) {
                return;
            }
        }
    };
    std::thread setA(setter, a.get(), ackA.get());
    std::thread setB(setter, b.get(), ackB.get());
    const HANDLE pair[] = {a.get(), b.get()};
    int taken = 0;
    for (int i = 0; i < rounds; ++i) {
        // Returns only when both a and b are set, taking both at once.
        if (WaitForMultipleObjects(2, pair, TRUE, 5000) != WAIT_OBJECT_0) {
            break;
        }
        ++taken;
        // The wait-all must already have consumed a, leaving nothing for a second take.
        EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_TIMEOUT);
        SetEvent(ackA.get());
        SetEvent(ackB.get());
    }
    // If the main loop breaks early the setters stop after their own 5-second ack timeouts, so the
    // joins still return.
    setA.join();
    setB.join();
    EXPECT_EQ(taken, rounds);
}

// Sleep(25) must advance GetTickCount by at least 20 ms, leaving 5 ms of slack for tick
// granularity; the unsigned difference stays correct across wraparound.
TEST(SyncTime, TickCountIsMonotonicAndSleepWaits) {
    const DWORD start = GetTickCount();
    Sleep(25);
    const DWORD later = GetTickCount();
    EXPECT_GE(later - start, 20u);
    // Sleep(0) only has to return without blocking.
    Sleep(0);
}

}  // namespace
