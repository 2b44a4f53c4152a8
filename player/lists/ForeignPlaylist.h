// Playlists of other players: M3U (plain and extended, "#EXTINF"), M3U8 (UTF-8) and PLS. Read
// into a list of locations as the file gives them (paths, relative or absolute, or URLs), and
// the current playlist written out as M3U8. Pure text work: nothing here looks at the files a
// playlist names (SongGathering.h resolves them).
//
// Any thread; no state. A malformed file gives an error and no entries, never a part of them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace foreign {

struct Entry {
    std::string location;  // UTF-8, as written in the file
    std::string title;     // UTF-8; empty when the file gives none
};

enum class Format { M3u, M3u8, Pls };

// The format a file name says (".m3u", ".m3u8", ".pls", any case); false for any other name.
bool FormatOfName(std::string_view name, Format& format);
bool IsForeignPlaylistName(std::string_view name);

// Files larger than this are refused: no playlist of 999 songs comes near it.
constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

// Parses the bytes of a file of the given format. M3U text that is not valid UTF-8 is read as
// Windows-1252 (what older players wrote); M3U8 must be UTF-8. A leading byte-order mark is
// skipped; lines may end in LF, CR LF or a lone CR. False, with `error` set and `entries` empty, when the
// bytes are not such a playlist (a NUL byte, invalid UTF-8 in M3U8, a PLS without its "[playlist]" section or
// with an entry number out of range).
bool Parse(std::string_view bytes, Format format, std::vector<Entry>& entries, std::string& error);

// Reads and parses a file (its format from its name).
bool ReadFile(const std::filesystem::path& file, std::vector<Entry>& entries, std::string& error);

// M3U8 text: "#EXTM3U", then for each entry an "#EXTINF:-1,TITLE" line when it has a title, and
// its location. Line breaks inside a location or title cannot be written and become spaces.
std::string WriteM3u8(const std::vector<Entry>& entries);

}  // namespace foreign
