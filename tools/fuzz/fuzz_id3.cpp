// The ID3v1 reader on arbitrary file contents: fields always terminated within their 31 units,
// genre and year in range, a cleared record whenever it answers false.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/TrackInfo.h"
#include "platform/files.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrel-fuzz-id3-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        files::SetDeviceRoot(pattern);
        std::atexit([] { std::filesystem::remove_all(Root()); });
        return std::filesystem::path(pattern);
    }();
    return root;
}

bool Terminated(const WCHAR (&field)[TRACK_FIELD_UNITS]) {
    for (WCHAR c : field) {
        if (c == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(Root() / "tag.mp3", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TrackInfo info;
    const bool found = ReadId3v1(u"\\tag.mp3", info);
    Check(Terminated(info.title) && Terminated(info.artist) && Terminated(info.album) && Terminated(info.comment));
    if (found) {
        Check(size >= 128);
        Check(info.genre >= 0 && info.genre <= 255);
        Check(info.year >= -999 && info.year <= 9999);
    } else {
        Check(info.title[0] == 0 && info.comment[0] == 0 && info.year == 0 && info.genre == -1);
    }
    return 0;
}
