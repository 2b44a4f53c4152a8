// The WAV open step on arbitrary file contents, and for what it accepts, seeks and conversion
// through the conversion manager the way the playback loop drives it: no read past a buffer,
// never more PCM than the destination holds, no endless loop.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "decoders/WavDecoder.h"
#include "decoders/common/FileSource.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(fuzz::ScratchRoot("riff") / "in.wav", data, size);
    FileSource file;
    fuzz::Check(file.Open(u"\\in.wav"));
    WavDecoder wav;
    WavOpenResult result{};
    // A refused file must leave the decoder closed, so no half-built state is used later.
    if (!wav.Open(file, result)) {
        fuzz::Check(!wav.IsOpen());
        return 0;
    }
    fuzz::Check(result.channels >= 1 && result.channels <= 2 && result.sampleRate > 0);
    // The data chunk must lie within the file.
    fuzz::Check(wav.DataOffset() + wav.DataLength() <= static_cast<std::int64_t>(size));
    std::uint32_t frame = 0;
    // The position is taken from the input size (0 to 499). After a successful seek, consumption
    // must sit on a block boundary, or at the data's end.
    if (wav.Seek(file, static_cast<std::int32_t>(size % 500), frame)) {
        fuzz::Check(wav.Consumed() % wav.Source().nBlockAlign == 0 || wav.Consumed() == wav.DataLength());
    }
    // Goes back to the start so the loop covers the data from its beginning; the result is not
    // checked.
    wav.Seek(file, 0, frame);

    const DWORD blockSize = static_cast<DWORD>(WavBlockSize(wav.Output()));
    // The 64 extra bytes hold 0xEE and are checked after each conversion to catch writes past
    // blockSize.
    std::vector<std::uint8_t> block(blockSize + 64, 0xEE);
    std::vector<std::uint8_t> input(4096);
    // The 64-pass cap ends the loop even if Remaining never reaches zero.
    for (int pass = 0; pass < 64 && wav.Remaining() > 0; ++pass) {
        DWORD want = blockSize;
        if (!wav.IsPcm()) {
            // For compressed data, ACM says how much source fills one destination block; that is
            // then held to the 4096-byte input buffer.
            fuzz::Check(acmStreamSize(wav.Stream(), blockSize, &want, ACM_STREAMSIZEF_DESTINATION) ==
                        MMSYSERR_NOERROR);
            fuzz::Check(want > 0);
            want = std::min<DWORD>(want, 4096);
        }
        want = std::min(want, wav.Remaining());
        DWORD got = 0;
        if (!file.Read(input.data(), std::min<DWORD>(want, 4096), &got) || got == 0) break;
        wav.AddConsumed(got);
        // PCM needs no conversion; only consumption is tracked.
        if (wav.IsPcm()) continue;
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = input.data();
        header.cbSrcLength = got;
        header.pbDst = block.data();
        header.cbDstLength = blockSize;
        fuzz::Check(acmStreamPrepareHeader(wav.Stream(), &header, 0) == MMSYSERR_NOERROR);
        fuzz::Check(acmStreamConvert(wav.Stream(), &header,
                                     wav.Remaining() == 0 ? ACM_STREAMCONVERTF_END : 0) == MMSYSERR_NOERROR);
        // Every source byte must be taken, and output must fit the block.
        fuzz::Check(header.cbDstLengthUsed <= blockSize && header.cbSrcLengthUsed == got);
        fuzz::Check(block[blockSize] == 0xEE);
        fuzz::Check(acmStreamUnprepareHeader(wav.Stream(), &header, 0) == MMSYSERR_NOERROR);
    }
    return 0;
}
