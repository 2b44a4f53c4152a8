#include "lists/PlaylistText.h"

#include <algorithm>
#include <climits>
#include <string>

#include "lists/LineFile.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"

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

}  // namespace

bool ReadPlaylistContents(PlaylistContents& contents, const WCHAR* path,
                          const PlaylistEntryDescriber& describe) {
    const std::u16string filePath = path ? path : u"";
    text::Copy(contents.filePath, kTextBufferSize, filePath);
    for (PlaylistEntry& entry : contents.entries) Blank(entry);

    contents.unreadable = false;
    HANDLE file = CreateFileW(filePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Empty rather than the old count of blanked entries, which the next write would store
        // as lines of spaces under this name.
        contents.count = 0;
        contents.current = 0;
        // A missing file is an empty playlist that the first edit creates; one that is there but
        // cannot be read (no permission, in use, a folder in its place, a disk error) still holds
        // the user's entries, which an edit of this empty list would overwrite.
        contents.unreadable = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        MessageBoxW(nullptr, filePath.c_str(), u"Error reading playlist", MB_OK);
        return false;
    }
    contents.count = 0;
    linefile::LineReader reader(file);
    for (int lineNumber = 1;; ++lineNumber) {
        TextBuffer line = {};
        const bool more = reader.ReadLine(line);
        if (lineNumber == 1) {
            contents.current = ParseCurrent(line);
        } else {
            const std::int32_t index = contents.count;
            PlaylistEntry& entry = contents.entries[static_cast<std::size_t>(index)];
            text::Copy(entry.path, kTextBufferSize, std::u16string_view(line));
            const bool available = EntryFileExists(entry.path);
            if (!available) {
                text::Copy(entry.title, kTextBufferSize, std::u16string_view(line));
                text::Copy(entry.folder, kTextBufferSize, kUnavailableFolder);
            }
            if (describe) describe(index, available);
            ++contents.count;
        }
        if (!more || contents.count >= kMaxPlaylistEntries) break;
    }
    CloseHandle(file);
    return true;
}

std::string PlaylistContentsBytes(const PlaylistContents& contents) {
    std::string bytes;
    linefile::AppendField(bytes, text::FormatInt(contents.current));
    const std::int32_t count = std::clamp<std::int32_t>(contents.count, 0, kMaxPlaylistEntries);
    for (std::int32_t i = 0; i < count; ++i) {
        linefile::AppendBreak(bytes);
        linefile::AppendField(bytes, contents.entries[static_cast<std::size_t>(i)].path);
    }
    return bytes;
}

bool WritePlaylistContentsTo(const PlaylistContents& contents, const WCHAR* path) {
    const std::u16string target = path ? path : u"";
    // Field by field, as the form is defined; the replacement makes the whole file appear at once.
    const auto write = [&](HANDLE file) {
        bool ok = linefile::WriteField(file, text::FormatInt(contents.current));
        const std::int32_t count = std::clamp<std::int32_t>(contents.count, 0, kMaxPlaylistEntries);
        for (std::int32_t i = 0; i < count && ok; ++i) {
            ok = linefile::WriteBreak(file) &&
                 linefile::WriteField(file, contents.entries[static_cast<std::size_t>(i)].path);
        }
        return ok;
    };
    // Never over a file whose entries could not be read: the user was told when it was read.
    if (contents.unreadable && target == std::u16string_view(contents.filePath)) return false;
    // An empty path is a playlist without a file (a refused name): nothing is written anywhere.
    if (target.empty() || linefile::ReplaceFile(target, write) != linefile::ReplaceResult::Replaced) {
        if (!contents.writeFailureReported) {
            contents.writeFailureReported = true;
            MessageBoxW(nullptr, target.c_str(), u"Error writing playlist", MB_OK);
        }
        return false;
    }
    contents.writeFailureReported = false;
    return true;
}
