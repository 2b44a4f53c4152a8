// Decides whether a file holds MPEG audio, from its first 4096 bytes.
//
// Threads: any; opens a temporary reader of its own, so it never disturbs an open source.
#pragma once

#include "platform/types.h"

// True for a file that starts with an ID3v2 tag ("ID3"), a RIFF file of form "RMP3" or a WAVE
// file whose format tag is MPEG (0x50, 0x55), or two consecutive frame headers of one stream
// within the first 4096 bytes. Any read problem answers false.
bool IsMp3File(LPCWSTR path);
