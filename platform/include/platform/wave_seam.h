// A seam at the opening of the wave output device, for a program that stands in for the rest of
// the system around the device (another program holding the sound card, say). Kept apart from
// platform/wave.h: the player never uses it.
#pragma once

#include "platform/wave.h"

namespace wave {

// Consulted by every waveOutOpen that would open the device (not WAVE_FORMAT_QUERY), before it
// looks whether the device is free; opens are serialised, so calls never overlap. Returning
// MMSYSERR_NOERROR lets the open go on; anything else is the open's answer.
using OpenFilter = MMRESULT (*)(void* context);
// Installs `filter` with its context (null: none), replacing any earlier one; waits for an open
// in progress to finish first.
void SetOpenFilter(OpenFilter filter, void* context);

}  // namespace wave
