/*
 * Writes and reads the resume file as seven line-break-terminated "key value" lines, the last
 * holding an FNV-1a checksum of every byte before it. FormatResume builds the first six lines,
 * hashes them and appends the check line. ParseResume splits the text, checks the magic line and
 * each key in its fixed place, and recomputes the hash over everything up to the check line. Only
 * then does it range-check the numbers and convert the two names, and it fills the caller's point
 * only when every step succeeds.
 */
#include "shell/ResumePoint.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "playlist/Playlist.h"

namespace {

constexpr const char* kMagic = "tovrel-resume 1";

std::uint32_t Checksum(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Accepts only text that from_chars consumes entirely and that lies in [low, high]: "12a", "" and,
// with high 100, "101" are all refused, and out is left untouched.
bool ParseInt(std::string_view text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < low ||
        value > high) {
        return false;
    }
    out = value;
    return true;
}

// The value of the line `key value`; false when the line has another key.
bool Field(std::string_view line, std::string_view key, std::string_view& value) {
    // "volume" alone is refused, but "volume " passes with an empty value, which later checks
    // reject.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    return true;
}

}  // namespace

std::string FormatResume(const ResumePoint& point) {
    char check[16];
    std::string text = std::string(kMagic) + "\nvolume " + std::to_string(point.volume) + "\nplaylist " +
                       text::Utf16ToUtf8(point.playlist) + "\nentry " + std::to_string(point.entry) +
                       "\nposition " + std::to_string(point.positionMs) + "\npath " +
                       text::Utf16ToUtf8(point.path) + "\n";
    // Lowercase and zero-padded to eight digits; ParseResume compares the text exactly, so
    // uppercase hex reads as a mismatch.
    std::snprintf(check, sizeof check, "%08x", unsigned(Checksum(text)));
    return text + "check " + check + "\n";
}

bool ParseResume(const std::string& text, ResumePoint& point) {
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return false;  // cut short: every line ends with a line break
        }
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.size() != 7 || lines[0] != kMagic) {
        return false;
    }
    std::string_view volume, playlist, entry, position, path, check;
    if (!Field(lines[1], "volume", volume) || !Field(lines[2], "playlist", playlist) ||
        !Field(lines[3], "entry", entry) || !Field(lines[4], "position", position) ||
        !Field(lines[5], "path", path) || !Field(lines[6], "check", check)) {
        return false;
    }
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x",
                  unsigned(Checksum(std::string_view(text).substr(0, text.size() - lines[6].size() - 1))));
    // Parsed into a local copy so the caller's point stays unchanged on every failure below.
    ResumePoint read;
    if (check != expected || !ParseInt(volume, 0, 100, read.volume) ||
        !ParseInt(entry, 0, kMaxPlaylistEntries - 1, read.entry) ||
        !ParseInt(position, 0, INT32_MAX, read.positionMs) || playlist.size() >= MAX_PATH ||
        path.size() >= 4 * MAX_PATH) {
        return false;
    }
    read.playlist = text::Utf8ToUtf16(playlist);
    read.path = text::Utf8ToUtf16(path);
    if (read.playlist.empty() || read.path.empty() || read.path.size() >= MAX_PATH) {
        return false;
    }
    point = read;
    return true;
}
