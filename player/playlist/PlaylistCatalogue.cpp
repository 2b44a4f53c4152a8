#include "playlist/PlaylistCatalogue.h"

#include <memory>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "playlist/PlaylistFile.h"

namespace {

std::u16string View(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

// Calls f with each "*.pl" name of the folder until f returns false.
template <typename F>
void ForEachPlaylist(const WCHAR* folder, F&& f) {
    const std::u16string pattern = View(folder) + u"*.pl";
    WIN32_FIND_DATAW data{};
    UniqueFind find(FindFirstFileW(pattern.c_str(), &data));
    if (!find) return;
    do {
        if (!f(std::u16string_view(data.cFileName))) return;
    } while (FindNextFileW(find.get(), &data));
}

}  // namespace

std::vector<std::u16string> EnumeratePlaylists(const WCHAR* folder) {
    std::vector<std::u16string> names;
    ForEachPlaylist(folder, [&](std::u16string_view name) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

bool PlaylistExists(const WCHAR* folder, WCHAR* name) {
    text::Append(name, kTextBufferSize, u".pl");
    const std::u16string wanted(name);
    bool found = false;
    ForEachPlaylist(folder, [&](std::u16string_view candidate) {
        found = text::CompareNoCase(candidate, wanted) == 0;
        return !found;
    });
    return found;
}

bool IsPlainFileName(std::u16string_view name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"\\/") == std::u16string_view::npos;
}

bool IsUsablePlaylistName(std::u16string_view name) {
    if (name.empty() || name.size() > 255) return false;
    bool onlyDotsAndSpaces = true;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
        if (c != u'.' && c != u' ') onlyDotsAndSpaces = false;
    }
    return !onlyDotsAndSpaces;
}

bool PlaylistNameFits(const WCHAR* folder, std::u16string_view name) {
    const std::u16string fileName = std::u16string(name) + u".pl";
    const std::size_t pathLength = View(folder).size() + fileName.size();
    return pathLength < kTextBufferSize && text::Utf16ToUtf8(fileName).size() <= 255;
}

namespace {

// Writes an empty playlist file; false (after the write's message) when it could not be.
bool WriteEmptyPlaylist(const std::u16string& path) {
    // A record of its own (1.5 MB: on the heap); the current playlist stays as it is.
    auto fresh = std::make_unique<Playlist>();
    text::Copy(fresh->filePath, kTextBufferSize, path);
    return WritePlaylist(*fresh);
}

// Empties the playlist in memory and takes its file away: edits then write nowhere.
void Detach(Playlist& playlist) {
    for (PlaylistEntry& entry : playlist.entries) entry = PlaylistEntry{};
    playlist.count = 0;
    playlist.current = 0;
    playlist.filePath[0] = 0;
    playlist.unreadable = false;
    playlist.imageList.reset(ImageList_Create(16, 16, ILC_MASK, 3, 0));
}

}  // namespace

bool CreatePlaylist(Settings& settings, const WCHAR* folder, const WCHAR* name) {
    const std::u16string plainName = View(name);
    const std::u16string path = View(folder) + plainName;
    // A path cut to fit the buffer would name another file (without ".pl").
    if (!IsPlainFileName(plainName) || path.size() >= kTextBufferSize) {
        MessageBoxW(nullptr, path.c_str(), u"Error writing playlist", MB_OK);
        return false;
    }
    if (!WriteEmptyPlaylist(path)) return false;
    text::Copy(settings.playlistName, kTextBufferSize, plainName);
    WriteSettings(settings);
    return true;
}

void DeletePlaylist(Settings& settings, const WCHAR* folder, const WCHAR* name) {
    const std::u16string plainName = View(name);
    // The file system ignores case, so "Default.pl" names the default playlist too.
    if (text::CompareNoCase(plainName, kDefaultPlaylistName) == 0) {
        MessageBoxW(nullptr, u"The default playlist cannot be deleted.", u"Varnett Player", MB_OK);
        return;
    }
    if (IsPlainFileName(plainName)) {
        const std::u16string path = View(folder) + plainName;
        if (text::CompareNoCase(View(settings.playlist.filePath), path) == 0) Detach(settings.playlist);
        DeleteFileW(path.c_str());
    }
    const std::u16string defaultPath = View(folder) + kDefaultPlaylistName;
    if (GetFileAttributesW(defaultPath.c_str()) == INVALID_FILE_ATTRIBUTES) WriteEmptyPlaylist(defaultPath);
    text::Copy(settings.playlistName, kTextBufferSize, kDefaultPlaylistName);
    WriteSettings(settings);
}

bool LoadPlaylistByName(Settings& settings, const WCHAR* folder, const WCHAR* name) {
    settings.playlist.unavailableIcon = settings.unavailableIcon;
    std::u16string plainName = View(name);
    if (!plainName.empty() && !IsPlainFileName(plainName)) {
        // A name reaching outside the folder (from a hand-edited settings file) is never read
        // or written: the player falls back to the default playlist, as when the name is
        // missing. The settings file keeps its text until the user chooses a playlist.
        plainName = kDefaultPlaylistName;
        text::Copy(settings.playlistName, kTextBufferSize, plainName);
    }
    const std::u16string path = View(folder) + plainName;
    if (plainName.empty()) {
        // No name at all (no settings file on a first run): an unreadable playlist with no file,
        // so no edit writes the folder's path.
        Detach(settings.playlist);
        MessageBoxW(nullptr, path.c_str(), u"Error reading playlist", MB_OK);
        return false;
    }
    return ReadPlaylist(settings.playlist, path.c_str());
}
