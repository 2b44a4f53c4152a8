// The device value for a volume level of the player (0..100): trunc(level * 655.35) computed
// in double precision, so 100 -> 65535 (both channels at full level), 50 -> 32767, 0 -> 0; the
// high 16 bits stay zero. Levels outside 0..100 count as the nearest end. Pure; any thread.
#pragma once

#include "platform/types.h"

DWORD WaveVolumeForLevel(LONG level);
