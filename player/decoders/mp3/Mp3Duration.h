// The MP3 duration scan: the stream format and an estimate of its length from at most 8 x 16
// frames sampled at nine-part intervals of the audio, or from a Xing/Info/VBRI frame count.
// Its time does not grow with the file's size.
//
// Threads: the engine's Open, on the item window's thread, before any playback thread uses the
// file; the file must be open.
#pragma once

#include <cstdint>

#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3StreamInfo.h"

// Fills info and leaves the file at offset 0 on success. False when a probe point has no
// plausible frame start after it or no frame could be counted at all (info is then zeroed and the
// position unspecified); the engine then tries the other kinds. gaveUpAt, when given, is set on
// failure to the offset of the probe point where the scan found no frame.
bool ScanMp3Duration(FileSource& file, Mp3StreamInfo& info, std::int64_t* gaveUpAt = nullptr);
