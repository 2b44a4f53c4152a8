// Which backend the next waveOutOpen uses (wave::SetBackend, TOVREL_AUDIO) and opening it.
#pragma once

#include "sound/WaveBackend.h"

namespace wave {

// False with the "none" backend.
bool HasDevice();
// Opens the chosen backend for the format; "auto" tries ALSA's default device and falls back
// to "null" (saying so once on stderr) unless the card is held by another program.
BackendOpen OpenChosenBackend(const PcmFormat& format);

}  // namespace wave
