// Decides whether a file holds MPEG audio, from its first 4096 bytes.
//
// Threads: any; IsMp3File opens a temporary reader of its own, so it never disturbs an open
// source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// How many of a file's first bytes the decision reads.
constexpr std::size_t MP3_PROBE_BYTES = 4096;

// True for a file that starts with an ID3v2 tag ("ID3"), a RIFF file of form "RMP3" or a WAVE
// file whose format tag is MPEG (0x50, 0x55), or two consecutive frame headers of one stream
// within the first 4096 bytes. Any read problem answers false.
bool IsMp3File(LPCWSTR path);
// The same decision on the first n bytes of a file (at most MP3_PROBE_BYTES are looked at).
bool LooksLikeMp3(const std::uint8_t* bytes, std::size_t n);
