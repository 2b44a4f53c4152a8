// Where the audio of an MP3 file lies: between an ID3v2 tag at the start and an ID3v1 tag at
// the end, both left out of the size that the duration estimate divides.
//
// Threads: whichever thread owns the FileSource at the time (the engine's Open).
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoders/common/FileSource.h"

struct Mp3AudioRegion {
    std::int64_t start;  // first byte after an ID3v2 tag, 0 without one
    std::int64_t size;   // bytes from start to an ID3v1 tag or the end of the file
};

// The whole size of an ID3v2 tag (header, body and footer) from its first n bytes (10 needed);
// 0 when they are no valid ID3v2 header.
std::int64_t Id3v2TagSize(const std::uint8_t* bytes, std::size_t n);

// Reads the start and the last 128 bytes of the file; moves the file position. A tag whose
// declared size runs past the end of the file is not trusted and counts as audio.
Mp3AudioRegion FindMp3AudioRegion(FileSource& file);
