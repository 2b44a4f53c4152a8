// Decodes an MP3 file through the player's own input path: FileSource reads of 32768 bytes, the
// frame loop's sync rules, Mp3Decoder into output blocks of the engine's block size. At the end
// of the data the remaining bytes are given to the decoder with libmad's 8 zero guard bytes, so
// the last frame is decoded too.
//
// Runs on the calling thread; uses the process-wide PCM residuals of the decoder.
#pragma once

#include <cstdint>

#include "PcmSink.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/MpegFrameHeader.h"

struct Mp3FeedStats {
    std::uint64_t pcmBytes = 0;
    std::uint32_t frames = 0;
    std::uint32_t recoverableErrors = 0;
    std::uint32_t fatalErrors = 0;
    std::uint32_t blocks = 0;
};

// The output block size the engine uses for an MP3 stream of this format.
std::uint32_t Mp3BlockSize(const MpegFrameHeader& format);

// Decodes from the file's current position to its end; format is the stream format from the
// duration scan (the resynchronisation looks for its version, layer and sample rate). Each full
// block, and the last partial one, goes to sink. False if the decoder could not be opened.
bool FeedMp3File(FileSource& file, const MpegFrameHeader& format, PcmSink& sink, Mp3FeedStats* stats);
