#include "shell/ResumeFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "playlist/LineFile.h"
#include "playlist/Playlist.h"
#include "shell/AppState.h"

namespace {

constexpr const char* kMagic = "tovrel-resume 1";
constexpr DWORD kMaxBytes = 4096;

struct Resume {
    bool loaded = false;
    bool armed = false;
    ResumePoint point;  // read at start-up, then what was last saved
};

Resume g_resume;

std::uint32_t Checksum(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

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
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    return true;
}

std::u16string ResumePath() { return std::u16string(appState.playlistsFolder) + ResumeFileName; }

bool ReadWhole(const std::u16string& path, std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kMaxBytes;
    if (ok) {
        bytes.resize(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

std::string FormatResume(const ResumePoint& point) {
    char check[16];
    std::string text = std::string(kMagic) + "\nvolume " + std::to_string(point.volume) + "\nplaylist " +
                       text::Utf16ToUtf8(point.playlist) + "\nentry " + std::to_string(point.entry) +
                       "\nposition " + std::to_string(point.positionMs) + "\npath " +
                       text::Utf16ToUtf8(point.path) + "\n";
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
    ResumePoint read;
    if (check != expected || !ParseInt(volume, 0, 100, read.volume) ||
        !ParseInt(entry, 0, MaxPlaylistEntries - 1, read.entry) ||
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

void LoadResume() {
    if (g_resume.loaded) {
        return;
    }
    g_resume.loaded = true;
    std::string bytes;
    ResumePoint point;
    if (!ReadWhole(ResumePath(), bytes) || !ParseResume(bytes, point)) {
        return;
    }
    g_resume.point = point;
    g_resume.armed = true;
    skinView.SetVolume(point.volume);
    appState.volumeLevel = point.volume;
}

int TakeResumePosition(const WCHAR* path) {
    if (!g_resume.armed) {
        return 0;
    }
    g_resume.armed = false;
    const ResumePoint& point = g_resume.point;
    const bool same = path != nullptr && point.playlist == std::u16string_view(settings.playlistName) &&
                      point.entry == settings.playlist.current && point.path == std::u16string_view(path);
    return same ? point.positionMs : 0;
}

void SaveResume(int positionMs) {
    ResumePoint point;
    point.volume = skinView.GetVolume();
    point.playlist = settings.playlistName;
    const PlaylistEntry* entry = CurrentEntry(settings.playlist);
    if (entry == nullptr || point.playlist.empty() || appState.playlistsFolder[0] == 0) {
        return;
    }
    point.entry = settings.playlist.current;
    point.path = entry->path;
    point.positionMs = positionMs > 0 ? positionMs : 0;
    g_resume.point = point;
    const std::string text = FormatResume(point);
    linefile::ReplaceFile(ResumePath(), [&text](HANDLE file) {
        DWORD written = 0;
        return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    });
}

void SaveResumeAtExit() {
    if (appState.playlistsFolder[0] == 0) {
        return;  // never started: nothing to remember
    }
    if (appState.isPlaying && appState.engine) {
        SaveResume(appState.engine->GetPosition());
        return;
    }
    const PlaylistEntry* entry = CurrentEntry(settings.playlist);
    const ResumePoint& last = g_resume.point;
    const bool same = entry != nullptr && last.entry == settings.playlist.current && last.path == entry->path;
    SaveResume(same ? last.positionMs : 0);
}
