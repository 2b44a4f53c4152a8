/*
 * Keeps one resume point in memory and in a file in the playlists folder. LoadResume reads the
 * file once and arms the point, the first open takes it through TakeResumePosition, and SaveResume
 * replaces both the memory copy and the file. g_resume is the state these share: loaded makes
 * loading happen once, and armed lets only one play take the stored position.
 */
#include "shell/ResumeFile.h"

#include "lists/LineFile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "playlist/Playlist.h"
#include "shell/PlayerShell.h"

namespace {

// Files larger than this are treated as unreadable rather than parsed.
constexpr DWORD kMaxBytes = 4096;

struct Resume {
    // Set before the read, so a missing or damaged file is not tried again.
    bool loaded = false;
    bool armed = false;
    ResumePoint point;  // read at start-up, then what was last saved
};

Resume g_resume;

std::u16string ResumePath() { return std::u16string(Shell().State().playlistsFolder) + kResumeFileName; }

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
        // An empty file gives zero bytes without a ReadFile call, and ParseResume then decides
        // whether it is valid.
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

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
    // Previous (and a Next that skipped entries) moves the current entry without writing the
    // playlist file, so the file's index may lag behind the entry that played last. The point
    // names the entry by index and path: where that entry is still there, it becomes current.
    Playlist& playlist = Shell().Settings().playlist;
    // All three must match. For example, entry 3 is taken only if the list has at least 4 entries
    // and entry 3's path equals the stored path.
    if (point.playlist == std::u16string_view(Shell().Settings().playlistName) && point.entry >= 0 &&
        point.entry < playlist.count &&
        point.path == std::u16string_view(playlist.entries[static_cast<std::size_t>(point.entry)].path)) {
        playlist.current = point.entry;
    }
    // The volume applies even when the entry did not match.
    Shell().View().SetVolume(point.volume);
    Shell().State().volumeLevel = point.volume;
}

int TakeResumePosition(const WCHAR* path) {
    if (!g_resume.armed) {
        return 0;
    }
    g_resume.armed = false;
    const ResumePoint& point = g_resume.point;
    const bool same =
        path != nullptr && point.playlist == std::u16string_view(Shell().Settings().playlistName) &&
        point.entry == Shell().Settings().playlist.current && point.path == std::u16string_view(path);
    return same ? point.positionMs : 0;
}

void SaveResume(int positionMs) {
    ResumePoint point;
    point.volume = Shell().View().GetVolume();
    point.playlist = Shell().Settings().playlistName;
    const PlaylistEntry* entry = CurrentEntry(Shell().Settings().playlist);
    // Without a current entry, a playlist name or a playlists folder, nothing is written and the
    // in-memory point stays as it was.
    if (entry == nullptr || point.playlist.empty() || Shell().State().playlistsFolder[0] == 0) {
        return;
    }
    point.entry = Shell().Settings().playlist.current;
    point.path = entry->path;
    // Negative positions are stored as 0.
    point.positionMs = positionMs > 0 ? positionMs : 0;
    g_resume.point = point;
    const std::string text = FormatResume(point);
    linefile::ReplaceFile(ResumePath(), [&text](HANDLE file) {
        DWORD written = 0;
        return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    });
}

void SaveResumeAtExit() {
    if (Shell().State().playlistsFolder[0] == 0) {
        return;  // never started: nothing to remember
    }
    if (Shell().State().isPlaying && Shell().State().engine) {
        SaveResume(Shell().State().engine->GetPosition());
        return;
    }
    const PlaylistEntry* entry = CurrentEntry(Shell().Settings().playlist);
    const ResumePoint& last = g_resume.point;
    // When stopped, the last saved position survives only if the current entry is still the one it
    // names; otherwise the entry is saved at 0.
    const bool same =
        entry != nullptr && last.entry == Shell().Settings().playlist.current && last.path == entry->path;
    SaveResume(same ? last.positionMs : 0);
}
