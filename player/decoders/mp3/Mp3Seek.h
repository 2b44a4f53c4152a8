// The MP3 seek's position search: one computed jump into the audio plus one sync search; no
// frame is walked. The engine commits a found position itself (positionBase, flush, output
// reset).
//
// Threads: the engine's Seek, on the item window's thread, under DecodeLock so that the playback
// thread does not read in between.
#pragma once

#include <cstdint>

#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3StreamInfo.h"

struct Mp3SeekTarget {
    std::uint32_t frame;          // the target sample frame: the new positionBase
    std::int64_t computedOffset;  // where the jump landed, counted from the start of the file
    std::int64_t frameOffset;     // the frame start found there; the file stands on it
};

// True with target filled and the file positioned on a frame of the stream's version and layer
// at or after the proportional offset of ms. False when the jump fails (position unspecified) or
// no such frame follows; in the latter case the file is put back at the computed offset, from
// where playback goes on.
bool FindMp3SeekTarget(FileSource& file, const Mp3StreamInfo& stream, std::int32_t ms, Mp3SeekTarget& target);
