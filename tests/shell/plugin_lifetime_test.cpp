// The plug-in as its host uses it: load, create, play, destroy, unload, and all of it again.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ItemHost.h"
#include "TestSkin.h"
#include "platform/wave.h"

namespace shelltest {
namespace {

TEST(PluginLifetime, LoadCreatePlayDestroyUnloadTwice) {
    wave::SetBackend("null");
    for (int round = 0; round < 2; ++round) {
        {
            ItemHost host(DemoTracks());
            ASSERT_NE(host.item(), nullptr) << round;
            host.Start();
            ASSERT_EQ(host.record().cyp, DWORD(kItemHeight)) << round;
            host.Tap(kPlayRect);
            host.Run(300);
            EXPECT_EQ(host.Status().playState, 1) << round;
            EXPECT_GT(host.Status().elapsedMs, 0) << round;
        }  // the item window is destroyed while playing, then the library is unloaded
        EXPECT_EQ(dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "still loaded after round " << round;
    }
}

}  // namespace
}  // namespace shelltest
