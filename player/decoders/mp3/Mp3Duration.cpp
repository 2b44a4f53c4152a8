#include "decoders/mp3/Mp3Duration.h"

#include <algorithm>
#include <limits>

#include "decoders/mp3/FrameSync.h"
#include "decoders/mp3/Mp3AudioRegion.h"
#include "decoders/mp3/Mp3VbrHeader.h"

namespace {

constexpr DWORD kFrameRead = 2048;
constexpr int kProbePoints = 8;
constexpr int kProbeDivisions = kProbePoints + 1;
constexpr int kFramesPerPoint = 16;
// How far past the ID3v2 tag the first frame (the one that may carry a VBR header) is sought.
constexpr std::int64_t kFirstFrameReach = 64 * 1024;
// No frame within this many bytes (far more than the longest frame and the tags between frames):
// the audio has ended (zero padding or junk up to the end of the file).
constexpr std::int64_t kAudioGap = 256 * 1024;
// The stretch at the end of the audio region that must hold a frame for the audio to reach it
// (an eighth of the region, at least two of the longest frames, at most this).
constexpr std::int64_t kAudioTail = 16 * 1024;
// How often the audio region is cut short at the end of its audio before the scan gives up.
constexpr int kRegionCuts = 4;

struct Tally {
    std::int64_t counted = 0;
    std::int64_t lengthSum = 0;
    std::int64_t bitrateSum = 0;
    bool first = true;
    MpegFrameHeader format{};
    std::int64_t lastEnd = 0;
};

std::uint32_t ClampSamples(std::int64_t samples) {
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(samples, std::numeric_limits<std::uint32_t>::max()));
}

// Counts up to 16 consecutive frames from candidate, a plausible frame start; returns how many.
int CountFramesAt(FileSource& file, std::int64_t candidate, Tally& tally) {
    std::uint8_t bytes[kFrameRead];
    int count = 0;
    for (;;) {
        DWORD got = 0;
        if (file.Seek(candidate, FILE_BEGIN) != candidate || !file.Read(bytes, kFrameRead, &got) || got < 4)
            break;

        MpegFrameHeader header;
        bool falseSync = !ParseFrameHeader(ReadHeaderWord(bytes), header);
        if (!falseSync && static_cast<DWORD>(header.frameLength) + 4 <= got) {
            MpegFrameHeader next;
            falseSync = !ParseFrameHeader(ReadHeaderWord(bytes + header.frameLength), next) ||
                        !SameStream(header, next);
        }
        if (!falseSync && got < static_cast<DWORD>(header.frameLength)) {
            // A full read shorter than the frame means the header lied; a short read is the end.
            if (got < kFrameRead) break;
            falseSync = true;
        }
        if (falseSync) {
            if (file.Seek(candidate + 1, FILE_BEGIN) == FILE_SOURCE_FAILED) break;
            candidate = FindFrameSync(file, kAudioGap);
            if (candidate == FILE_SOURCE_FAILED) break;
            continue;
        }

        if (tally.first) {
            tally.format = header;
            tally.first = false;
        }
        ++count;
        tally.lengthSum += header.frameLength;
        tally.bitrateSum += header.bitrate;
        const std::int64_t frameEnd = candidate + header.frameLength;
        if (got == static_cast<DWORD>(header.frameLength) || count == kFramesPerPoint) break;
        tally.lastEnd = frameEnd;
        candidate = frameEnd;
    }
    return count;
}

// The first frame at or after offset (within kAudioGap) that the next frame follows in the same
// stream; FILE_SOURCE_FAILED when none.
std::int64_t FindChainedFrame(FileSource& file, std::int64_t offset, std::int64_t end) {
    std::int64_t from = offset;
    while (from < end && from - offset <= kAudioGap) {
        if (file.Seek(from, FILE_BEGIN) != from) return FILE_SOURCE_FAILED;
        const std::int64_t at = FindFrameSync(file, kAudioGap - (from - offset));
        if (at == FILE_SOURCE_FAILED || at >= end) return FILE_SOURCE_FAILED;
        std::uint8_t bytes[kFrameRead];
        DWORD got = 0;
        MpegFrameHeader header, next;
        if (file.Read(bytes, kFrameRead, &got) && got >= 4 &&
            ParseFrameHeader(ReadHeaderWord(bytes), header)) {
            const auto length = static_cast<DWORD>(header.frameLength);
            if (length + 4 <= got && ParseFrameHeader(ReadHeaderWord(bytes + length), next) &&
                SameStream(header, next)) {
                return at;
            }
            if (length + 4 > got && at + header.frameLength == end) return at;  // the last frame
        }
        from = at + 1;
    }
    return FILE_SOURCE_FAILED;
}

// Where the audio ends when it does not reach `beyond` (a point with no frame after it): the
// last point with frames after it is found by halving [from, beyond), then the frames from
// there are followed to the end of the last one. from itself when there is no audio there.
std::int64_t FindAudioEnd(FileSource& file, std::int64_t from, std::int64_t beyond) {
    std::int64_t lo = from, hi = beyond;
    std::int64_t frame = FindChainedFrame(file, lo, beyond);
    if (frame == FILE_SOURCE_FAILED) return from;
    while (hi - lo > kAudioGap / 2) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::int64_t found = FindChainedFrame(file, mid, beyond);
        if (found == FILE_SOURCE_FAILED) {
            hi = mid;
        } else {
            lo = mid;
            frame = found;
        }
    }
    // Frame after frame from the last one found, as far as they follow each other.
    std::int64_t end = frame;
    for (;;) {
        std::uint8_t bytes[4];
        DWORD got = 0;
        MpegFrameHeader header;
        if (end >= beyond || file.Seek(end, FILE_BEGIN) != end || !file.Read(bytes, 4, &got) || got < 4 ||
            !ParseFrameHeader(ReadHeaderWord(bytes), header)) {
            break;
        }
        if (end + header.frameLength > beyond) break;
        end += header.frameLength;
    }
    return std::max(end, frame + 1);
}

// When the audio's first frame carries a trustworthy frame count, the length comes from it.
void ApplyVbrFrameCount(FileSource& file, const Mp3AudioRegion& region, Mp3StreamInfo& info) {
    const MpegFrameHeader& format = info.format;
    if (file.Seek(region.start, FILE_BEGIN) != region.start) return;
    for (;;) {
        const std::int64_t at = FindMatchingFrameSync(file, format.version, format.layer);
        if (at == FILE_SOURCE_FAILED || at > region.start + kFirstFrameReach) return;
        std::uint8_t bytes[kFrameRead];
        DWORD got = 0;
        if (!file.Read(bytes, kFrameRead, &got)) return;
        MpegFrameHeader header;
        if (got >= 4 && ParseFrameHeader(ReadHeaderWord(bytes), header) &&
            header.sampleRate == format.sampleRate) {
            const DWORD inFrame = std::min<DWORD>(got, static_cast<DWORD>(header.frameLength));
            const std::uint32_t count = ReadVbrFrameCount(bytes, inFrame, header);
            if (count == 0) return;
            const std::int64_t average = region.size / count;
            const FrameLengthRange possible =
                PossibleFrameLengths(format.version, format.layer, format.sampleRate);
            if (average < possible.shortest || average > possible.longest) return;
            info.totalSamples = ClampSamples(std::int64_t{count} * format.samplesPerFrame);
            info.format.frameLength = static_cast<std::int32_t>(average);
            return;
        }
        if (file.Seek(at + 1, FILE_BEGIN) == FILE_SOURCE_FAILED) return;
    }
}

}  // namespace

bool ScanMp3Duration(FileSource& file, Mp3StreamInfo& info, std::int64_t* gaveUpAt) {
    info = {};
    std::int64_t failedAt = 0;
    const auto fail = [&] {
        if (gaveUpAt != nullptr) *gaveUpAt = failedAt;
        return false;
    };
    LockHold hold(file.Guard());
    Mp3AudioRegion region = FindMp3AudioRegion(file);

    Tally tally;
    for (int cuts = 0;;) {
        tally = Tally{};
        bool cut = false;
        std::int64_t audioSeen = region.start;  // audio is known to run up to here
        for (int i = 1; i <= kProbePoints; ++i) {
            const std::int64_t offset = region.start + region.size * i / kProbeDivisions;
            if (offset < tally.lastEnd) break;  // the frames counted so far already reach past it
            failedAt = offset;
            if (file.Seek(offset, FILE_BEGIN) != offset) return fail();
            const std::int64_t candidate = FindFrameSync(file, kAudioGap);
            const int counted = candidate == FILE_SOURCE_FAILED ? 0 : CountFramesAt(file, candidate, tally);
            if (counted == 0) {
                // A long run of zeros or junk after the audio (padding up to the end of the file):
                // the region ends with the audio, and the probe points are placed anew in it.
                if (cuts < kRegionCuts) {
                    const std::int64_t end = FindAudioEnd(file, std::max(audioSeen, tally.lastEnd), offset);
                    if (end <= offset && end > region.start) {
                        region.size = end - region.start;
                        cut = true;
                        break;
                    }
                }
                if (candidate == FILE_SOURCE_FAILED) return fail();
                break;
            }
            tally.counted += counted;
            audioSeen = std::max(audioSeen, candidate);
        }
        if (!cut && tally.counted > 0 && cuts < kRegionCuts) {
            // Probe points that the first frames counted reach past, or padding shorter than a
            // ninth of the file: the region's last stretch must still hold frames.
            const std::int64_t end = region.start + region.size;
            const std::int64_t tail = std::clamp<std::int64_t>(region.size / 8, kAudioTail / 2, kAudioTail);
            const std::int64_t from = std::max(region.start, end - tail);
            if (FindChainedFrame(file, from, end) == FILE_SOURCE_FAILED) {
                const std::int64_t audioEnd = FindAudioEnd(file, audioSeen, end);
                if (audioEnd < end && audioEnd > region.start) {
                    region.size = audioEnd - region.start;
                    cut = true;
                }
            }
        }
        if (!cut) break;
        ++cuts;
    }
    if (tally.counted == 0) return fail();

    Mp3StreamInfo result{};
    result.format = tally.format;
    result.format.frameLength = static_cast<std::int32_t>(tally.lengthSum / tally.counted);
    result.format.bitrate = static_cast<std::int32_t>(tally.bitrateSum / tally.counted);
    result.totalSamples =
        ClampSamples(region.size / result.format.frameLength * result.format.samplesPerFrame);
    result.audioStart = region.start;
    result.audioSize = region.size;
    ApplyVbrFrameCount(file, region, result);

    failedAt = 0;
    if (file.Seek(0, FILE_BEGIN) != 0) return fail();
    info = result;
    return true;
}
