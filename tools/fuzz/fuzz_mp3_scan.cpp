// MPEG frame scanning on arbitrary files: header parsing, the probe, the sync searches, the
// duration scan and the seek search. Nothing may crash, hang or read outside its buffers, and
// what they report must be consistent with the file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/FrameSync.h"
#include "decoders/mp3/Mp3AudioRegion.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"
#include "decoders/mp3/Mp3Seek.h"
#include "decoders/mp3/Mp3VbrHeader.h"
#include "decoders/mp3/MpegFrameHeader.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each of the first 4096 offsets is tried as a header; the cap bounds time on large inputs,
    // and i + 4 <= size keeps the 4-byte read inside the data.
    for (std::size_t i = 0; i + 4 <= size && i < 4096; ++i) {
        MpegFrameHeader h;
        if (ParseFrameHeader(ReadHeaderWord(data + i), h)) {
            fuzz::Check(h.frameLength > 0 && h.samplesPerFrame > 0 && (h.channels == 1 || h.channels == 2));
            fuzz::Check(IsPlausibleFrameStart(data + i));
            // A parsed length must lie within the range its version, layer and rate allow, so the
            // parser and this table agree.
            const FrameLengthRange range = PossibleFrameLengths(h.version, h.layer, h.sampleRate);
            fuzz::Check(h.frameLength >= range.shortest && h.frameLength <= range.longest);
            // Only the bytes from offset i on are offered, so the VBR read must stay within size -
            // i; its result is unused.
            ReadVbrFrameCount(data + i, size - i, h);
        }
    }
    Id3v2TagSize(data, size);

    fuzz::WriteInput(fuzz::ScratchRoot("mp3-scan") / "in.mp3", data, size);
    const std::u16string path = u"\\in.mp3";
    IsMp3File(path.c_str());

    FileSource file;
    // The input was just written, so opening it must succeed.
    fuzz::Check(file.Open(path.c_str()));
    const std::int64_t at = FindFrameSync(file);
    // A sync that is found must leave a whole 4-byte header inside the file.
    fuzz::Check(at == FILE_SOURCE_FAILED || (at >= 0 && at + 4 <= static_cast<std::int64_t>(size)));

    Mp3StreamInfo info{};
    if (ScanMp3Duration(file, info)) {
        fuzz::Check(info.format.frameLength > 0 && info.format.samplesPerFrame > 0 &&
                    info.format.sampleRate > 0);
        fuzz::Check(info.audioStart >= 0 &&
                    info.audioStart + info.audioSize <= static_cast<std::int64_t>(size));
        Mp3SeekTarget target{};
        // The first byte times 37 gives 0 to 9435 ms; 0x10 gives 592 ms.
        const std::int32_t ms = size > 0 ? data[0] * 37 : 0;
        if (FindMp3SeekTarget(file, info, ms, target)) {
            // The frame found lies at or after the computed offset, with its header inside the
            // file.
            fuzz::Check(target.frameOffset >= target.computedOffset &&
                        target.frameOffset + 4 <= static_cast<std::int64_t>(size));
        }
    }
    return 0;
}
