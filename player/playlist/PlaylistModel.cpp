/*
 * Changes the playlist's current index and entries in memory, then rewrites its file with
 * WritePlaylist. Names checks an index against 0..count-1, and Exists also needs the entry's file
 * to be present, so a stored current that is negative or past the end names nothing. StepNext
 * wraps round the list; StepPrevious stops at entry 0.
 */
#include <algorithm>
#include <utility>

#include "platform/text.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistFile.h"

namespace {

bool Names(const Playlist& playlist, std::int32_t index) { return index >= 0 && index < playlist.count; }

bool Exists(const Playlist& playlist, std::int32_t index) {
    return Names(playlist, index) && EntryFileExists(playlist.entries[static_cast<std::size_t>(index)].path);
}

// The index after i, wrapping to 0 after the last entry (and from any index that names none).
std::int32_t NextIndex(const Playlist& playlist, std::int32_t i) {
    // With count 3: 0 gives 1, 1 gives 2, 2 gives 0, and -1 or 7 give 0.
    return (i < 0 || i >= playlist.count - 1) ? 0 : i + 1;
}

}  // namespace

const PlaylistEntry* CurrentEntry(const Playlist& playlist) {
    return Names(playlist, playlist.current) ? &playlist.entries[static_cast<std::size_t>(playlist.current)]
                                             : nullptr;
}

bool StepNext(Playlist& playlist) {
    const std::int32_t start = playlist.current;
    if (playlist.count <= 0) {
        playlist.current = 0;
        return WritePlaylist(playlist);
    }
    const bool startValid = Names(playlist, start);
    std::int32_t i = NextIndex(playlist, start);
    playlist.current = i;
    if (Exists(playlist, i)) return WritePlaylist(playlist);
    // Every other entry is tried once and start itself last: count 3 and start 1 try 2, 0, 1. An
    // invalid start stops after count tries, so -1 tries 0, 1, 2.
    for (std::int32_t tests = 1;; ++tests) {
        if (startValid ? i == start : tests >= playlist.count) break;
        i = NextIndex(playlist, i);
        playlist.current = i;
        if (Exists(playlist, i)) return true;
    }
    // Nothing playable: current ends where it started, so callers can tell nothing moved.
    playlist.current = start;
    return WritePlaylist(playlist);
}

void StepPrevious(Playlist& playlist) {
    if (playlist.count <= 0) {
        playlist.current = 0;
        return;
    }
    const std::int32_t start = playlist.current;
    // A stored index past the end steps back from the last entry.
    std::int32_t i = start - 1 <= 0 ? 0 : std::min(start - 1, playlist.count - 1);
    for (;;) {
        playlist.current = i;
        if (Exists(playlist, i) || i == 0) return;
        --i;
    }
}

bool MoveCurrentUp(Playlist& playlist) {
    const std::int32_t c = playlist.current;
    if (c > 0 && Names(playlist, c)) {
        std::swap(playlist.entries[static_cast<std::size_t>(c) - 1],
                  playlist.entries[static_cast<std::size_t>(c)]);
        playlist.current = c - 1;
    }
    // The file is written even when nothing moved, that is when current is first or names no
    // entry.
    return WritePlaylist(playlist);
}

bool MoveCurrentDown(Playlist& playlist) {
    const std::int32_t c = playlist.current;
    if (c >= 0 && c < playlist.count - 1) {
        std::swap(playlist.entries[static_cast<std::size_t>(c)],
                  playlist.entries[static_cast<std::size_t>(c) + 1]);
        playlist.current = c + 1;
    }
    return WritePlaylist(playlist);
}

bool RemoveCurrent(Playlist& playlist) {
    const std::int32_t c = playlist.current;
    if (Names(playlist, c)) {
        const std::int32_t oldCount = playlist.count;
        for (std::int32_t i = c; i < oldCount - 1; ++i) {
            playlist.entries[static_cast<std::size_t>(i)] = playlist.entries[static_cast<std::size_t>(i) + 1];
        }
        playlist.count = oldCount - 1;
        // Only removing the last entry moves current back; otherwise current keeps its index,
        // which now names the entry that followed. Removing the only entry leaves count 0 and
        // current 0.
        if (c >= oldCount - 1 && c > 0) playlist.current = c - 1;
    }
    return WritePlaylist(playlist);
}

namespace {

bool AppendInMemory(Playlist& playlist, const WCHAR* path) {
    if (!path || playlist.count < 0 || playlist.count >= kMaxPlaylistEntries) return false;
    text::Copy(playlist.entries[static_cast<std::size_t>(playlist.count)].path, kTextBufferSize, path);
    playlist.current = playlist.count;
    ++playlist.count;
    return true;
}

}  // namespace

bool AppendEntry(Playlist& playlist, const WCHAR* path) {
    return AppendInMemory(playlist, path) && WritePlaylist(playlist);
}

int AppendEntries(Playlist& playlist, const std::vector<std::u16string>& paths, bool& written,
                  AppendedCurrent current) {
    const std::int32_t first = playlist.count;
    int appended = 0;
    for (const std::u16string& path : paths) {
        if (!AppendInMemory(playlist, path.c_str())) break;
        ++appended;
    }
    // Example: 5 entries and 3 paths fill slots 5 to 7 and leave current at 7, unless First sets
    // it to 5. Appending stops at the first path refused.
    if (appended > 0 && current == AppendedCurrent::First) {
        playlist.current = first;
    }
    written = appended == 0 || WritePlaylist(playlist);
    return appended;
}
