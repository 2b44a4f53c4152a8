/*
 * Finds where an MP3 seek lands without walking any frame: it turns the time into a sample frame,
 * jumps proportionally into the audio from the stream's average frame length, then searches
 * forward for a frame of the stream's version and layer.
 */
#include "decoders/mp3/Mp3Seek.h"

#include <algorithm>
#include <cmath>

#include "decoders/mp3/FrameSync.h"

bool FindMp3SeekTarget(FileSource& file, const Mp3StreamInfo& stream, std::int32_t ms,
                       Mp3SeekTarget& target) {
    const MpegFrameHeader& format = stream.format;
    if (format.samplesPerFrame <= 0 || format.frameLength <= 0) return false;
    // Sample frame of ms. For example, 44100 Hz at 10000 ms gives 441000, which is 382 whole
    // frames of 1152; at 417 bytes each, the jump lands 159294 bytes past audioStart.
    const double exact = std::trunc(static_cast<double>(format.sampleRate) * ms * 0.001);
    const auto frame = static_cast<std::uint32_t>(std::clamp(exact, 0.0, 4294967295.0));
    const std::int64_t offset =
        stream.audioStart +
        std::int64_t{frame / static_cast<std::uint32_t>(format.samplesPerFrame)} * format.frameLength;

    LockHold hold(file.Guard());
    if (file.Seek(offset, FILE_BEGIN) != offset) return false;
    const std::int64_t found = FindMatchingFrameSync(file, format.version, format.layer);
    if (found == FILE_SOURCE_FAILED) {
        file.Seek(offset, FILE_BEGIN);
        return false;
    }
    target = {frame, offset, found};
    return true;
}
