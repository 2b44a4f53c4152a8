#include "playlist/PlaylistFile.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "playlist/LineFile.h"

namespace {

constexpr const WCHAR* kUnavailableFolder = u"File Unavailable";

void Blank(PlaylistEntry& entry) {
    entry = PlaylistEntry{};
    entry.path[0] = entry.title[0] = entry.folder[0] = u' ';
}

std::int32_t ParseCurrent(std::u16string_view line) {
    const long long value = text::ParseIntPrefix(line);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Fills title, folder and the entry's icon from the file system.
void Describe(Playlist& playlist, PlaylistEntry& entry, std::u16string_view line) {
    if (EntryFileExists(entry.path)) {
        SHFILEINFOW info{};
        if (SHGetFileInfo(entry.path, 0, &info, sizeof(info),
                          SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_SMALLICON)) {
            icons::UniqueIcon icon(info.hIcon);
            text::Copy(entry.title, kTextBufferSize, std::u16string_view(info.szDisplayName));
            // The folder is the path up to its last backslash; with none, it keeps its blank.
            const auto slash = line.rfind(u'\\');
            if (slash != std::u16string_view::npos)
                text::Copy(entry.folder, kTextBufferSize, line.substr(0, slash + 1));
            ImageList_AddIcon(playlist.imageList.get(), icon.get());
        }
    } else {
        text::Copy(entry.title, kTextBufferSize, line);
        text::Copy(entry.folder, kTextBufferSize, kUnavailableFolder);
        ImageList_AddIcon(playlist.imageList.get(), playlist.unavailableIcon);
    }
    // Whatever failed above, icon i stays the icon of entry i: pad with a blank image.
    const int wanted = static_cast<int>(&entry - playlist.entries.data()) + 1;
    if (ImageList_GetImageCount(playlist.imageList.get()) < wanted) {
        ImageList_SetImageCount(playlist.imageList.get(), static_cast<UINT>(wanted));
    }
}

}  // namespace

bool ReadPlaylist(Playlist& playlist, const WCHAR* path) {
    const std::u16string filePath = path ? path : u"";
    text::Copy(playlist.filePath, kTextBufferSize, filePath);
    for (PlaylistEntry& entry : playlist.entries) Blank(entry);
    playlist.imageList.reset(ImageList_Create(16, 16, ILC_MASK, 3, 0));

    HANDLE file = CreateFileW(filePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Empty rather than the old count of blanked entries, which the next write would store
        // as lines of spaces under this name.
        playlist.count = 0;
        playlist.current = 0;
        MessageBoxW(nullptr, filePath.c_str(), u"Error reading playlist", MB_OK);
        return false;
    }
    playlist.count = 0;
    linefile::LineReader reader(file);
    for (int lineNumber = 1;; ++lineNumber) {
        TextBuffer line = {};
        const bool more = reader.ReadLine(line);
        if (lineNumber == 1) {
            playlist.current = ParseCurrent(line);
        } else {
            PlaylistEntry& entry = playlist.entries[static_cast<std::size_t>(playlist.count)];
            text::Copy(entry.path, kTextBufferSize, std::u16string_view(line));
            Describe(playlist, entry, line);
            ++playlist.count;
        }
        if (!more || playlist.count >= kMaxPlaylistEntries) break;
    }
    CloseHandle(file);
    return true;
}

std::string PlaylistFileBytes(const Playlist& playlist) {
    std::string bytes;
    linefile::AppendField(bytes, text::FormatInt(playlist.current));
    const std::int32_t count = std::clamp<std::int32_t>(playlist.count, 0, kMaxPlaylistEntries);
    for (std::int32_t i = 0; i < count; ++i) {
        linefile::AppendBreak(bytes);
        linefile::AppendField(bytes, playlist.entries[static_cast<std::size_t>(i)].path);
    }
    return bytes;
}

bool WritePlaylistTo(const Playlist& playlist, const WCHAR* path) {
    const std::u16string target = path ? path : u"";
    // Field by field, as the form is defined; the replacement makes the whole file appear at once.
    const auto write = [&](HANDLE file) {
        bool ok = linefile::WriteField(file, text::FormatInt(playlist.current));
        const std::int32_t count = std::clamp<std::int32_t>(playlist.count, 0, kMaxPlaylistEntries);
        for (std::int32_t i = 0; i < count && ok; ++i) {
            ok = linefile::WriteBreak(file) &&
                 linefile::WriteField(file, playlist.entries[static_cast<std::size_t>(i)].path);
        }
        return ok;
    };
    // An empty path is a playlist without a file (a refused name): nothing is written anywhere.
    if (target.empty() || linefile::ReplaceFile(target, write) != linefile::ReplaceResult::Replaced) {
        MessageBoxW(nullptr, target.c_str(), u"Error writing playlist", MB_OK);
        return false;
    }
    return true;
}

bool WritePlaylist(const Playlist& playlist) { return WritePlaylistTo(playlist, playlist.filePath); }
