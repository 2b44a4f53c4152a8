// Searches for the next MPEG frame start in a file, from its current position onwards.
//
// Threads: any, on a FileSource it shares with others; each search holds the source's lock for
// its whole run, so no other seek or read lands in the middle.
#pragma once

#include <cstdint>

#include "decoders/common/FileSource.h"

// The offset of the next plausible frame start at or after the current position, with the file
// positioned there; FILE_SOURCE_FAILED (position unspecified) when none follows. Reads 4096-byte
// windows and carries three bytes across, so a header split between windows is found.
std::int64_t FindFrameSync(FileSource& file);
// The same, giving up once reach bytes were searched without a hit.
std::int64_t FindFrameSync(FileSource& file, std::int64_t reach);
// The same for a frame start whose version and layer bits give version and layer.
std::int64_t FindMatchingFrameSync(FileSource& file, int version, int layer);
