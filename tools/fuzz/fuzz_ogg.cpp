// The Ogg Vorbis open and read path on arbitrary file contents: open, length, info and
// comments, reads into a block-sized buffer, a seek and more reads. Never writes more than the
// buffer offered; every comment field is terminated.
#include <unistd.h>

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
    const std::int32_t total = ogg->TotalSamples();
    std::vector<std::uint8_t> buffer(16384 + 1, 0xEE);
    ReadSome(*ogg, buffer, 4096 + static_cast<int>(size % 12288));
    if (total > 0) ogg->SeekSample(static_cast<std::int64_t>(size) % total);
    ogg->TellSample();
    ReadSome(*ogg, buffer, 4096);
    return 0;
}
