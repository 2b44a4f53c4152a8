// The playlist file's reader on arbitrary file contents: counts and texts stay within their
// bounds, every entry is described once and in order (what keeps icon i with entry i), and what
// is read survives a write and a second read unchanged.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "lists/PlaylistText.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace {

struct Device {
    std::filesystem::path file;
    Device() {
        const std::filesystem::path& root = fuzz::ScratchRoot("playlist");
        // A song that fuzzed paths may name, so that both kinds of entry are exercised.
        std::filesystem::create_directories(root / "M");
        std::ofstream(root / "M" / "a.mp3") << "x";
        msgbox::SetPresenter([](const msgbox::Box&) { return IDOK; });
        file = root / "p.pl";
    }
};

// Reads the file, checking that the describer sees every entry once, in order, with its file's
// availability, and an unavailable entry already showing its path and "File Unavailable".
bool Read(PlaylistContents& playlist) {
    std::int32_t described = 0;
    const bool read = ReadPlaylistContents(playlist, u"\\p.pl", [&](std::int32_t index, bool available) {
        fuzz::Check(index == described++);
        const PlaylistEntry& e = playlist.entries[static_cast<std::size_t>(index)];
        fuzz::Check(available == EntryFileExists(e.path));
        if (!available) {
            fuzz::Check(std::u16string_view(e.title) == std::u16string_view(e.path));
            fuzz::Check(std::u16string_view(e.folder) == u"File Unavailable");
        }
    });
    fuzz::Check(described == playlist.count);
    return read;
}

void CheckBounds(const PlaylistContents& playlist) {
    fuzz::Check(playlist.count >= 0 && playlist.count <= kMaxPlaylistEntries);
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
    static auto first = std::make_unique<PlaylistContents>();
    static auto second = std::make_unique<PlaylistContents>();
    std::ofstream(device.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    fuzz::Check(Read(*first));
    CheckBounds(*first);
    fuzz::Check(WritePlaylistContentsTo(*first, first->filePath));
    fuzz::Check(Read(*second));
    CheckBounds(*second);
    fuzz::Check(first->count == second->count && first->current == second->current);
    for (std::int32_t i = 0; i < first->count; ++i) {
        fuzz::Check(std::u16string_view(first->entries[static_cast<std::size_t>(i)].path) ==
                    std::u16string_view(second->entries[static_cast<std::size_t>(i)].path));
    }
    return 0;
}
