// Closing the home screen while the player plays: the item window's destruction ends the run
// without sleeping (the engine's destructor waits for its playback thread, which is all the
// close needs).
//
// This program defines Sleep itself. The dynamic linker finds the program's definition before
// the platform library's, so every Sleep of the process, the player's included, comes through
// here: the calls made on the watched thread are counted, then passed on to the platform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ItemHost.h"
#include "TestSkin.h"
#include "platform/sync.h"
#include "platform/wave.h"

namespace {

std::atomic<std::thread::id> g_watched{};
std::atomic<int> g_sleeps{0};

}  // namespace

void Sleep(DWORD milliseconds) {
    if (std::this_thread::get_id() == g_watched.load()) {
        g_sleeps.fetch_add(1);
    }
    // The platform's definition, next in the lookup order (by its mangled name).
    static const auto platformSleep = reinterpret_cast<void (*)(DWORD)>(dlsym(RTLD_NEXT, "_Z5Sleepj"));
    platformSleep(milliseconds);
}

namespace shelltest {
namespace {

TEST(ItemClose, DestroyingThePlayingItemDoesNotSleep) {
    ASSERT_NE(dlsym(RTLD_NEXT, "_Z5Sleepj"), nullptr);
    wave::SetBackend("null");
    ItemHost host(DemoTracks());
    host.Start();
    g_watched = std::this_thread::get_id();
    // Opening a track yields once on this thread (a Sleep of 0): proof that the player's calls
    // are counted here.
    host.Tap(kPlayRect);
    ASSERT_GT(g_sleeps.load(), 0) << "the player's Sleep calls do not reach this program's Sleep";
    host.Run(300);
    ASSERT_EQ(host.Status().playState, 1);

    g_sleeps = 0;
    DestroyWindow(host.item());
    EXPECT_EQ(g_sleeps.load(), 0) << "closing the item slept";
    EXPECT_FALSE(IsWindow(host.item()));
    g_watched = std::thread::id{};
}

}  // namespace
}  // namespace shelltest
