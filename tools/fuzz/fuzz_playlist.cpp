// The playlist reader on arbitrary file contents: counts, texts and icons stay within their
// bounds, and what is read survives a write and a second read unchanged.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/msgbox.h"
#include "playlist/PlaylistFile.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct Device {
    std::filesystem::path file;
    Device() {
        // Memory-backed when possible: every run writes and flushes a file.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "fuzz-playlist-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        files::SetDeviceRoot(pattern);
        // A song that fuzzed paths may name, so that both kinds of entry are exercised.
        std::filesystem::create_directories(std::filesystem::path(pattern) / "M");
        std::ofstream(std::filesystem::path(pattern) / "M" / "a.mp3") << "x";
        msgbox::SetHook([](const msgbox::Box&) { return IDOK; });
        file = std::filesystem::path(pattern) / "p.pl";
    }
};

void CheckBounds(const Playlist& playlist) {
    Check(playlist.count >= 0 && playlist.count <= MaxPlaylistEntries);
    Check(ImageList_GetImageCount(playlist.imageList.get()) == playlist.count);
    for (std::int32_t i = 0; i < playlist.count; ++i) {
        const PlaylistEntry& e = playlist.entries[static_cast<std::size_t>(i)];
        Check(std::u16string_view(e.path).size() < TextBufferSize);
        Check(std::u16string_view(e.title).size() < TextBufferSize);
        Check(std::u16string_view(e.folder).size() < TextBufferSize);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Device device;
    static auto first = std::make_unique<Playlist>();
    static auto second = std::make_unique<Playlist>();
    std::ofstream(device.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    Check(ReadPlaylist(*first, u"\\p.pl"));
    CheckBounds(*first);
    Check(WritePlaylist(*first));
    Check(ReadPlaylist(*second, u"\\p.pl"));
    CheckBounds(*second);
    Check(first->count == second->count && first->current == second->current);
    for (std::int32_t i = 0; i < first->count; ++i) {
        Check(std::u16string_view(first->entries[static_cast<std::size_t>(i)].path) ==
              std::u16string_view(second->entries[static_cast<std::size_t>(i)].path));
    }
    return 0;
}
