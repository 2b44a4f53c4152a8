/*
 * Checks that VolumeDeviceValue clamps the level to 0..100 and scales it by 655.35, truncating:
 * level 56 gives 36699.
 */
#include <gtest/gtest.h>

#include "shell/PlayerControl.h"

TEST(SetVolume, DeviceValueIsTheLevelTimes655Point35Truncated)
{
    const struct {
        int level;
        DWORD device;
    } cases[] = {{100, 65535}, {50, 32767}, {56, 36699}, {1, 655}, {0, 0}, {-5, 0}, {130, 65535}};
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeDeviceValue(c.level), c.device) << "level " << c.level;
    }
}
