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
            candidate = FindFrameSync(file);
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
    const Mp3AudioRegion region = FindMp3AudioRegion(file);

    Tally tally;
    for (int i = 1; i <= kProbePoints; ++i) {
        const std::int64_t offset = region.start + region.size * i / kProbeDivisions;
        if (offset < tally.lastEnd) break;  // the frames counted so far already reach past it
        failedAt = offset;
        if (file.Seek(offset, FILE_BEGIN) != offset) return fail();
        const std::int64_t candidate = FindFrameSync(file);
        if (candidate == FILE_SOURCE_FAILED) return fail();
        const int counted = CountFramesAt(file, candidate, tally);
        if (counted == 0) break;
        tally.counted += counted;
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
