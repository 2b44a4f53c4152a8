/*
 * Maps a player volume level to a wave device volume value.
 */
#include "audio/WaveVolume.h"

DWORD WaveVolumeForLevel(LONG level) {
    if (level < 0) level = 0;
    if (level > 100) level = 100;
    return static_cast<DWORD>(static_cast<double>(level) * 655.35);
}
