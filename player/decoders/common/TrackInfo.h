// Tags: the record of what a song is called and the UTF-8 conversion used for Vorbis comment
// values.
//
// Threads: all functions are reentrant.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int TRACK_FIELD_UNITS = 31;  // an ID3v1 text: 30 characters and the terminator
// Title, artist and album: ID3v2 frames and Vorbis comments carry far more than ID3v1's 30
// characters, and the skin scrolls what it shows; 255 characters and the terminator.
constexpr int TRACK_TEXT_UNITS = 256;

struct TrackInfo {
    WCHAR title[TRACK_TEXT_UNITS];
    WCHAR artist[TRACK_TEXT_UNITS];
    WCHAR album[TRACK_TEXT_UNITS];
    WCHAR comment[TRACK_FIELD_UNITS];  // ID3v1 only
    std::int32_t year;                 // 0 when none could be read
    std::int32_t genre;                // ID3v1 genre byte 0..255, -1 when no tag was read
};

// Converts zero-terminated UTF-8 into dst of count units: at most count - 1 units and a
// terminator (nothing at all for count < 1). A 4-byte sequence becomes a surrogate pair when both
// units fit; otherwise the conversion ends there. A continuation byte where a lead byte belongs,
// or a sequence cut short by the terminator, ends the conversion; the source is never read past
// its terminator. Continuation bytes are not otherwise checked, and leads 0xF8..0xFF are read as
// 3-byte sequences.
void Utf8ToWide(const char* src, WCHAR* dst, int count);
