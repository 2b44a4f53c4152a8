// The Ogg Vorbis open and read path on arbitrary file contents: open, length, info and
// comments, reads into a block-sized buffer, then two seeks to positions taken from the input,
// each followed by reads, as the engine plays on after a seek. Never writes more than the
// buffer offered; every comment field is terminated.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "decoders/OggDecoder.h"
#include "platform/files.h"

namespace {

bool Terminated(const WCHAR (&field)[OGG_COMMENT_UNITS]) {
    for (WCHAR c : field) {
        if (c == 0) return true;
    }
    return false;
}

void ReadSome(OggDecoder& ogg, std::vector<std::uint8_t>& buffer, int length) {
    for (int i = 0; i < 32; ++i) {
        int written = -1;
        const OggResult r = ogg.ReadPcm(buffer.data(), length, &written);
        fuzz::Check(written >= 0 && written <= length);
        fuzz::Check(buffer[static_cast<std::size_t>(length)] == 0xEE);
        if (r != OggOk) {
            fuzz::Check(written == 0);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(fuzz::ScratchRoot("ogg") / "in.ogg", data, size);
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(u"\\in.ogg");
    if (!ogg) return 0;
    OggStreamInfo info{};
    if (ogg->GetInfo(info)) fuzz::Check(info.channels >= 1 && info.channels <= 2);
    OggComments comments;
    fuzz::Check(ogg->GetComments(comments));
    fuzz::Check(Terminated(comments.date) && Terminated(comments.trackNumber) && Terminated(comments.title) &&
                Terminated(comments.artist) && Terminated(comments.album) && Terminated(comments.genre) &&
                Terminated(comments.comment));
    const std::int64_t total = ogg->TotalSamples();
    std::vector<std::uint8_t> buffer(16384 + 1, 0xEE);
    ReadSome(*ogg, buffer, 4096 + static_cast<int>(size % 12288));
    // Seek positions from the input's last four bytes, which the fuzzer can append after the
    // last page without breaking one: anywhere in the stream, and a little outside it.
    for (std::size_t i = 4; i >= 2 && i <= size; i -= 2) {
        const std::uint32_t word = std::uint32_t{data[size - i]} << 8 | data[size - i + 1];
        const std::int64_t span = std::clamp<std::int64_t>(total, 0, INT64_MAX - 2) + 2;
        // word / 65536 of the span, without the product overflowing for a granule near the top.
        ogg->SeekSample(span / 65536 * word + span % 65536 * word / 65536 - 1);
        ogg->TellSample();
        ReadSome(*ogg, buffer, 4096);
    }
    return 0;
}
