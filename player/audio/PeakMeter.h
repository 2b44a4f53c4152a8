// The level meter: the largest positive excursion of each channel of a PCM block, in percent.
#pragma once

#include "platform/types.h"

struct PeakLevels {
    LONG left = 0;
    LONG right = 0;
};

// `bytes` bytes of interleaved PCM (1 or 2 channels). 16-bit samples count against 32767;
// 24- and 32-bit samples by their top 16 bits, the same way; any other depth is read as 8-bit
// unsigned bytes, counted from 128 against 127. Negative excursions are ignored, so results
// lie in 0..100 (mono gives both channels the same level). Pure; any thread.
PeakLevels MeasurePeakLevels(const BYTE* data, DWORD bytes, int channels, int bitsPerSample);
