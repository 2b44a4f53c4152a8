// The parse of other players' playlists (M3U, M3U8, PLS) on arbitrary bytes: no crash, a refused
// file gives no entries, and the M3U8 written from what an M3U gave reads back the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "lists/ForeignPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const foreign::Format format : {foreign::Format::M3u, foreign::Format::M3u8, foreign::Format::Pls}) {
        std::vector<foreign::Entry> entries;
        std::string error;
        if (!foreign::Parse(bytes, format, entries, error)) {
            fuzz::Check(entries.empty() && !error.empty());
            continue;
        }
        if (format == foreign::Format::Pls) {
            continue;  // a PLS location may start with '#', which M3U cannot carry
        }
        std::vector<foreign::Entry> again;
        fuzz::Check(foreign::Parse(foreign::WriteM3u8(entries), foreign::Format::M3u8, again, error));
        fuzz::Check(again.size() == entries.size());
        for (std::size_t i = 0; i < entries.size() && i < again.size(); ++i) {
            fuzz::Check(again[i].location == entries[i].location);
        }
    }
    return 0;
}
