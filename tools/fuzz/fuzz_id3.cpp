// The ID3v1 reader on arbitrary file contents: fields always terminated within their 31 units,
// genre and year in range, a cleared record whenever it answers false.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "decoders/mp3/Id3v1.h"
#include "platform/files.h"

namespace {

template <std::size_t N>
bool Terminated(const WCHAR (&field)[N]) {
    for (WCHAR c : field) {
        if (c == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(fuzz::ScratchRoot("id3") / "tag.mp3", data, size);
    TrackInfo info;
    const bool found = ReadId3v1(u"\\tag.mp3", info);
    fuzz::Check(Terminated(info.title) && Terminated(info.artist) && Terminated(info.album) &&
                Terminated(info.comment));
    if (found) {
        fuzz::Check(size >= 128);
        fuzz::Check(info.genre >= 0 && info.genre <= 255);
        fuzz::Check(info.year >= -999 && info.year <= 9999);
    } else {
        fuzz::Check(info.title[0] == 0 && info.comment[0] == 0 && info.year == 0 && info.genre == -1);
    }
    return 0;
}
