// A playlist as its file holds it: the entries with their texts, the current index and the file
// they are written to. The icons that go with the entries are the playlist's (Playlist.h), kept
// apart so that the files can be read and written without the drawing part of the platform.
//
// UI thread only, like everything of the playlist subsystem; no locking.
#pragma once

#include <array>
#include <cstdint>

#include "lists/PlaylistEntry.h"
#include "lists/TextBuffer.h"
#include "platform/types.h"

constexpr int kMaxPlaylistEntries = 999;

struct PlaylistContents {
    // Entries in use, 0 to kMaxPlaylistEntries.
    std::int32_t count = 0;
    // Index of the current entry, as stored in the file. A value outside 0..count-1 names no
    // entry: CurrentEntry gives null and the edits leave the entries alone.
    std::int32_t current = 0;
    // Entries 0..count-1 are in use; later slots hold blanks or stale text and are never shown.
    std::array<PlaylistEntry, kMaxPlaylistEntries> entries{};
    // The playlist file every edit is written to.
    TextBuffer filePath = {};
    // The file at filePath exists but could not be read: its entries were never read, so no
    // write may replace it (WritePlaylistContentsTo refuses, silently: the read was reported).
    // Set and cleared by every read.
    bool unreadable = false;
    // A failed write of this playlist was reported; later failures stay quiet until a write
    // succeeds, so a read-only folder or a full disk gives one message, not one per track.
    mutable bool writeFailureReported = false;
};

// True when the file exists, is not a folder and can be opened for reading. The open shares
// reading and writing, so a song that the engine holds open for playback still counts.
bool EntryFileExists(const WCHAR* path);
