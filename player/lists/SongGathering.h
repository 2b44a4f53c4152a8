// What a user names to be played (on the command line, in a drop, over the session bus, in a
// playlist of another player) turned into the device paths of songs, in order, with a line for
// everything left out. Files, folders (walked to every depth, sorted by path, entries whose names
// start with a dot left out), "file://" URIs and M3U/M3U8/PLS playlists (their entries resolved
// against the playlist's own folder) are taken; URLs of other schemes, files outside the device
// root, missing files and files of a kind the player does not play are reported and skipped.
//
// Any thread; reads the file system, keeps no state.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace foreign {

// True for the file names the player plays (by their extension).
using PlayableName = std::function<bool(std::u16string_view name)>;

struct Gathered {
    std::vector<std::u16string> songs;  // device paths, in order
    std::vector<std::string> problems;  // "WHAT: why", one per item left out
};

// The host path a location names: a "file://" URI (host empty or "localhost") percent-decoded,
// or a path, relative ones taken from `base`. False, with the reason, for another scheme or a
// malformed URI.
bool LocalPath(std::string_view location, const std::filesystem::path& base, std::filesystem::path& path,
               std::string& why);

// Gathers the songs of each location in turn; relative paths are taken from `base`.
Gathered GatherSongs(const std::vector<std::string>& locations, const std::filesystem::path& base,
                     const PlayableName& playable);

// The songs of one playlist file of another player: its entries that name existing files of a
// playable kind inside the device root, in its order. A malformed file gives no songs and one
// problem.
Gathered GatherPlaylist(const std::filesystem::path& playlist, const PlayableName& playable);

}  // namespace foreign
