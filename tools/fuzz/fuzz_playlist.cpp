// The playlist reader on arbitrary file contents: counts, texts and icons stay within their
// bounds, and what is read survives a write and a second read unchanged.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/msgbox.h"
#include "playlist/PlaylistFile.h"

namespace {

struct Device {
    std::filesystem::path file;
    Device() {
        const std::filesystem::path& root = fuzz::ScratchRoot("playlist");
        // A song that fuzzed paths may name, so that both kinds of entry are exercised.
        std::filesystem::create_directories(root / "M");
        std::ofstream(root / "M" / "a.mp3") << "x";
        msgbox::SetHook([](const msgbox::Box&) { return IDOK; });
        file = root / "p.pl";
    }
};

void CheckBounds(const Playlist& playlist) {
    fuzz::Check(playlist.count >= 0 && playlist.count <= kMaxPlaylistEntries);
    fuzz::Check(ImageList_GetImageCount(playlist.imageList.get()) == playlist.count);
    for (std::int32_t i = 0; i < playlist.count; ++i) {
        const PlaylistEntry& e = playlist.entries[static_cast<std::size_t>(i)];
        fuzz::Check(std::u16string_view(e.path).size() < kTextBufferSize);
        fuzz::Check(std::u16string_view(e.title).size() < kTextBufferSize);
        fuzz::Check(std::u16string_view(e.folder).size() < kTextBufferSize);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Device device;
    static auto first = std::make_unique<Playlist>();
    static auto second = std::make_unique<Playlist>();
    std::ofstream(device.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    fuzz::Check(ReadPlaylist(*first, u"\\p.pl"));
    CheckBounds(*first);
    fuzz::Check(WritePlaylist(*first));
    fuzz::Check(ReadPlaylist(*second, u"\\p.pl"));
    CheckBounds(*second);
    fuzz::Check(first->count == second->count && first->current == second->current);
    for (std::int32_t i = 0; i < first->count; ++i) {
        fuzz::Check(std::u16string_view(first->entries[static_cast<std::size_t>(i)].path) ==
                    std::u16string_view(second->entries[static_cast<std::size_t>(i)].path));
    }
    return 0;
}
