// The ID3v1 tag at the end of an MP3 file.
//
// Threads: reentrant; it opens a reader of its own, so it may run on the item window's thread
// while the playback thread decodes the same file.
#pragma once

#include "decoders/common/TrackInfo.h"

// Reads the 128-byte ID3v1 tag at the end of the file (device path). The record is cleared first
// (empty texts, year 0, genre -1) and stays so when false is returned: a missing or unreadable
// file, one under 128 bytes, or no "TAG". Texts are converted from the device's code page, with
// trailing spaces removed.
bool ReadId3v1(LPCWSTR path, TrackInfo& info);
