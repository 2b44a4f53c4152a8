/*
 * Reads the playlist formats of other players into lists of Entry and writes the M3U8 form back,
 * without keeping any state between calls. ReadFile takes the format from the file name, checks
 * the size, loads the bytes and hands them to Parse. Parse refuses NUL bytes, skips a UTF-8 mark
 * and turns non-UTF-8 text into UTF-8 through Windows-1252, except for M3U8, which must already be
 * UTF-8. It then sends the text to ParsePls or ParseM3u, and both split it with Lines. WriteM3u8
 * is the reverse path and does not depend on the parsing code.
 */
#include "lists/ForeignPlaylist.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>

#include "platform/text.h"

namespace foreign {
namespace {

// Folds ASCII letters only. Bytes above 0x7F pass through unchanged, so parts of UTF-8 sequences
// are never altered.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is folded, so the suffix must be given in lowercase: a suffix of ".M3U" could never
// match.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (Lower(s[s.size() - suffix.size() + i]) != suffix[i]) {
            return false;
        }
    }
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The accepted lead bytes already exclude C0, C1 and F5 to FF, so two-byte overlong forms are
// refused here and need no check after decoding.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // Refuses a sequence that runs past the end. For example, with size 2, i 0 and extra 2,
        // the test 2 >= 2 holds and the text is invalid.
        if (i + extra >= s.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Each byte becomes exactly one UTF-16 unit through the code-page table, so the reserve matches
// the final length.
std::string Cp1252ToUtf8(std::string_view s) {
    std::u16string wide;
    wide.reserve(s.size());
    for (const char c : s) {
        wide += text::Cp1252ToUnit(static_cast<unsigned char>(c));
    }
    return text::Utf16ToUtf8(wide);
}

// Lines end in LF, CR LF or a lone CR (as older Mac players wrote them).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(Trim(text.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        // The length test keeps a CR that is the last byte from reading past the end; that CR is
        // taken as a lone CR.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

// A title from "#EXTINF" stays pending across other comment lines such as "#EXTM3U" and goes to
// the next location line only. It is cleared after being moved, so that the moved-from string is
// left empty.
void ParseM3u(std::string_view text, std::vector<Entry>& entries) {
    std::string title;
    for (const std::string_view line : Lines(text)) {
        if (line.empty()) {
            continue;
        }
        if (line.front() == '#') {
            constexpr std::string_view kInfo = "#EXTINF:";
            if (line.size() >= kInfo.size() && EqualNoCase(line.substr(0, kInfo.size()), kInfo)) {
                // "#EXTINF:SECONDS,TITLE"; the title may hold commas of its own.
                const std::size_t comma = line.find(',');
                // The split is at the first comma: "#EXTINF:123,A, B" gives the title "A, B". With
                // no comma the title is empty.
                title = comma == std::string_view::npos ? std::string()
                                                        : std::string(Trim(line.substr(comma + 1)));
            }
            continue;
        }
        entries.push_back({std::string(line), std::move(title)});
        title.clear();
    }
}

// Entry numbers of a PLS file count from 1; more than this cannot be a playlist.
constexpr long kMaxPlsNumber = 100000;

// Entries are collected in a map keyed by number, so the output follows numeric order whatever the
// file's order. A repeated key overwrites the earlier value.
bool ParsePls(std::string_view text, std::vector<Entry>& entries, std::string& error) {
    std::map<long, Entry> numbered;
    bool inPlaylist = false;
    bool sawSection = false;
    for (const std::string_view line : Lines(text)) {
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inPlaylist = EqualNoCase(line, "[playlist]");
            sawSection = sawSection || inPlaylist;
            continue;
        }
        // Anything other than blank, comment or section lines before the first "[playlist]" means
        // the text is not PLS. Lines inside other sections are skipped.
        if (!sawSection) {
            error = "not a PLS playlist: it does not start with [playlist]";
            return false;
        }
        const std::size_t equals = line.find('=');
        if (!inPlaylist || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        std::string_view field;
        std::string_view number;
        for (const std::string_view name : {std::string_view("File"), std::string_view("Title")}) {
            // The key must be longer than the name, so a bare "File" has no number and is skipped.
            // "FileX" goes on and fails as a bad number.
            if (key.size() > name.size() && EqualNoCase(key.substr(0, name.size()), name)) {
                field = name;
                number = key.substr(name.size());
            }
        }
        if (field.empty()) {
            continue;  // NumberOfEntries, Length, Version: nothing the player keeps
        }
        long n = 0;
        for (const char c : number) {
            // n is checked before each multiply, so it is at most 100000 before it grows to at
            // most 1000009, and long cannot overflow. "File007" gives 7.
            if (c < '0' || c > '9' || n > kMaxPlsNumber) {
                error = "not a PLS playlist: bad entry number in \"" + std::string(key) + "\"";
                return false;
            }
            n = n * 10 + (c - '0');
        }
        // This catches "File0" and numbers grown past the limit by the last digit.
        if (n < 1 || n > kMaxPlsNumber) {
            error = "not a PLS playlist: entry number out of range in \"" + std::string(key) + "\"";
            return false;
        }
        (field == "File" ? numbered[n].location : numbered[n].title) = std::string(value);
    }
    if (!sawSection) {
        error = "not a PLS playlist: it has no [playlist] section";
        return false;
    }
    // Numbers that had only a Title, or an empty File value, give no entry.
    for (auto& [n, entry] : numbered) {
        if (!entry.location.empty()) {
            entries.push_back(std::move(entry));
        }
    }
    return true;
}

std::string OneLine(std::string_view s) {
    std::string out(s);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

}  // namespace

// Only the name's last characters are looked at; "list.M3U8" gives M3u8.
bool FormatOfName(std::string_view name, Format& format) {
    if (EndsWithNoCase(name, ".m3u8")) {
        format = Format::M3u8;
    } else if (EndsWithNoCase(name, ".m3u")) {
        format = Format::M3u;
    } else if (EndsWithNoCase(name, ".pls")) {
        format = Format::Pls;
    } else {
        return false;
    }
    return true;
}

bool IsForeignPlaylistName(std::string_view name) {
    Format format{};
    return FormatOfName(name, format);
}

bool Parse(std::string_view bytes, Format format, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
    error.clear();
    // The NUL check runs on the raw bytes, before the mark is removed.
    if (bytes.find('\0') != std::string_view::npos) {
        error = "not a text file";
        return false;
    }
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom) {
        bytes.remove_prefix(kBom.size());
    }
    // The string decoded owns the converted bytes for as long as text points into them.
    std::string decoded;
    std::string_view text = bytes;
    if (!IsValidUtf8(bytes)) {
        if (format == Format::M3u8) {
            error = "not valid UTF-8";
            return false;
        }
        decoded = Cp1252ToUtf8(bytes);
        text = decoded;
    }
    if (format == Format::Pls) {
        if (!ParsePls(text, entries, error)) {
            // This keeps the rule that a failed parse leaves no entries at all.
            entries.clear();
            return false;
        }
        return true;
    }
    ParseM3u(text, entries);
    return true;
}

bool ReadFile(const std::filesystem::path& file, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
    Format format{};
    if (!FormatOfName(file.filename().string(), format)) {
        error = "not an M3U, M3U8 or PLS file name";
        return false;
    }
    std::error_code ec;
    // This also fails for folders and for paths that cannot be queried, since ec only keeps the
    // call from throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    // The size is checked before the buffer is allocated, so an oversized file never costs memory.
    if (ec || size > kMaxFileBytes) {
        error = ec ? "cannot read it" : "too large for a playlist";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The read asks for exactly the size measured earlier. A file that shrank in the meantime
    // fails as unreadable.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read it";
        return false;
    }
    return Parse(bytes, format, entries, error);
}

// Entries without a title give only their location line. The output always ends with a line break,
// even for an empty list.
std::string WriteM3u8(const std::vector<Entry>& entries) {
    std::string out = "#EXTM3U\n";
    for (const Entry& entry : entries) {
        if (!entry.title.empty()) {
            out += "#EXTINF:-1," + OneLine(entry.title) + "\n";
        }
        out += OneLine(entry.location) + "\n";
    }
    return out;
}

}  // namespace foreign
