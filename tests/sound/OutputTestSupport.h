// Helpers for the WaveOutput tests: the engine's block protocol in small.
#pragma once

#include <cstring>
#include <vector>

#include "audio/WaveOutput.h"
#include "platform/sync.h"

namespace soundtest {

// Fills the next block with `bytes` and writes it, as the playback thread does; restarts the
// device once all blocks are queued when `restartPending` is set.
inline bool SendBlock(WaveOutput& output, const std::uint8_t* bytes, DWORD size, bool* restartPending) {
    WAVEHDR* block = output.AcquireBlock();
    if (!block) return false;
    std::memcpy(block->lpData, bytes, size);
    block->dwBufferLength = size;
    block->dwBytesRecorded = size;
    output.WriteBlock(block);
    if (restartPending && *restartPending && output.QueuedCount() == output.BlockCount()) {
        output.SetPaused(false);
        *restartPending = false;
    }
    return true;
}

// The end of a run: restart if still pending, then poll every 10 ms until all is played.
inline void Drain(WaveOutput& output, bool* restartPending) {
    if (*restartPending) {
        output.SetPaused(false);
        *restartPending = false;
    }
    while (!output.AllDone()) Sleep(10);
}

}  // namespace soundtest
