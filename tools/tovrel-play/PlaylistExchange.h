// Taking a playlist to another player and back: the player's playlist file ("*.pl", device
// paths) written as M3U8 with the host paths of its songs, and an M3U, M3U8 or PLS file read
// into a player's playlist file. Device paths are taken under the device root the player uses
// (the caller sets it). Export then import gives the same entries.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "ToolStatus.h"

// Reports on `err` and returns the tool's status. Both write their output whole or not at all.
ToolStatus ExportPlaylist(const std::filesystem::path& playlist, const std::filesystem::path& out,
                          std::ostream& err);
// Entries that are not local files, lie outside the device root or are missing are reported and
// left out; a malformed file writes nothing. More than the 999 entries a playlist holds: the
// first 999 are kept and the rest reported.
ToolStatus ImportPlaylist(const std::filesystem::path& in, const std::filesystem::path& playlist,
                          std::ostream& err);
