/*
 * Turns the locations a user names into device paths of songs, with one problem line for each item
 * left out. Each call builds a Gatherer around the playable-name test, feeds it locations or one
 * playlist, and takes its result at the end. Location sorts a location into a folder, a foreign
 * playlist or a song. Folder walks and sorts before passing each file to Song, which makes the
 * device path. LocalPath, also used by callers, turns URIs and relative paths into host paths.
 */
#include "lists/SongGathering.h"

#include <algorithm>

#include "lists/ForeignPlaylist.h"
#include "lists/TextBuffer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace foreign {
namespace {

namespace fs = std::filesystem;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XY escapes into single bytes and copies every other byte as it is; "%20" gives high 2
// and low 0, so byte 32. Returns false for a '%' without two hex digits after it, and for "%00",
// so no decoded path holds a zero byte.
bool PercentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) {
            return false;
        }
        const int high = HexValue(in[i + 1]);
        const int low = HexValue(in[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// "scheme:" as RFC 3986 spells it, at least two letters long so that "C:\x" is no scheme.
std::string_view SchemeOf(std::string_view location) {
    const std::size_t colon = location.find(':');
    if (colon == std::string_view::npos || colon < 2) {
        return {};
    }
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(location[0])) {
        return {};
    }
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = location[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return {};
        }
    }
    return location.substr(0, colon);
}

bool IsHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// Collects songs and problems for one gathering call. playable_ is a reference, so the test must
// outlive the Gatherer, as the parameters of GatherSongs and GatherPlaylist do.
class Gatherer {
public:
    explicit Gatherer(const PlayableName& playable) : playable_(playable) {}

    void Location(std::string_view location, const fs::path& base, bool playlistsAllowed) {
        fs::path path;
        std::string why;
        if (!LocalPath(location, base, path, why)) {
            Problem(std::string(location), why);
            return;
        }
        std::error_code ec;
        // The error code keeps a failed status from throwing; an unreadable path then counts as
        // not existing and is reported as "no such file".
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status)) {
            Folder(path);
        } else if (!fs::exists(status)) {
            Problem(path.string(), "no such file");
        } else if (IsForeignPlaylistName(path.filename().string())) {
            if (playlistsAllowed) {
                Playlist(path);
            } else {
                Problem(path.string(), "a playlist inside a playlist is not followed");
            }
        } else {
            Song(path, true);
        }
    }

    void Playlist(const fs::path& file) {
        std::vector<Entry> entries;
        std::string error;
        if (!ReadFile(file, entries, error)) {
            Problem(file.string(), error);
            return;
        }
        // Entries are resolved against the playlist's own folder. Unlike a named location, an
        // entry that names a folder is reported, not walked.
        const fs::path folder = file.parent_path();
        for (const Entry& entry : entries) {
            std::error_code ec;
            fs::path path;
            std::string why;
            if (!LocalPath(entry.location, folder, path, why)) {
                Problem(file.string() + ": " + entry.location, why);
            } else if (!fs::is_regular_file(path, ec)) {
                Problem(file.string() + ": " + entry.location,
                        fs::is_directory(path, ec) ? "a folder, not a song" : "no such file");
            } else if (IsForeignPlaylistName(path.filename().string())) {
                Problem(file.string() + ": " + entry.location,
                        "a playlist inside a playlist is not followed");
            } else {
                Song(path, true, file.string() + ": " + entry.location);
            }
        }
    }

    // Moves the result out; call it once, after every location has been fed.
    Gathered Take() { return std::move(result_); }

private:
    void Folder(const fs::path& folder) {
        std::vector<fs::path> songs;
        std::error_code ec;
        // Subfolders that deny access are skipped silently; only a folder that cannot be opened at
        // all is reported.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        if (ec) {
            Problem(folder.string(), "cannot read the folder");
            return;
        }
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // An error while walking ends the walk and keeps the songs found so far, with no
            // problem line.
            if (ec) {
                break;
            }
            if (IsHidden(it->path())) {
                if (it->is_directory(ec)) {
                    // A hidden folder is not entered, so nothing beneath it is gathered.
                    it.disable_recursion_pending();
                }
                continue;
            }
            // Playlists inside a folder are not expanded: their songs are most likely beside them.
            if (it->is_regular_file(ec) && playable_(text::Utf8ToUtf16(it->path().filename().string()))) {
                songs.push_back(it->path());
            }
        }
        // Directory iteration order is unspecified; sorting by path gives the same order on every
        // run.
        std::sort(songs.begin(), songs.end());
        for (const fs::path& song : songs) {
            Song(song, false);
        }
    }

    // named is true for files named directly, which must pass the playable test here; files from a
    // folder walk have already passed it. what replaces the path in problem lines.
    void Song(const fs::path& path, bool named, const std::string& what = {}) {
        const std::string shown = what.empty() ? path.string() : what;
        if (named && !playable_(text::Utf8ToUtf16(path.filename().string()))) {
            Problem(shown, "not a kind of file the player plays");
            return;
        }
        std::u16string device;
        if (!files::ToDevicePath(path, device)) {
            Problem(shown, "outside the device root " + files::DeviceRoot().string());
            return;
        }
        // Entries hold 259 characters and a terminator, so a path of 260 or more units is refused
        // rather than cut down to the name of another file.
        if (device.size() >= kTextBufferSize) {
            Problem(shown, "its path is too long for a playlist");
            return;
        }
        result_.songs.push_back(std::move(device));
    }

    void Problem(const std::string& what, const std::string& why) {
        result_.problems.push_back(what + ": " + why);
    }

    const PlayableName& playable_;
    Gathered result_;
};

}  // namespace

bool LocalPath(std::string_view location, const fs::path& base, fs::path& path, std::string& why) {
    const std::string_view scheme = SchemeOf(location);
    if (scheme.empty()) {
        if (location.empty()) {
            why = "an empty location";
            return false;
        }
        // An absolute location replaces base under the path operator. The result is normalised, so
        // "a/../b.mp3" under base gives base/b.mp3.
        path = (base / fs::path(std::string(location))).lexically_normal();
        return true;
    }
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower != "file") {
        why = "not a local file (only file:// addresses are played)";
        return false;
    }
    std::string_view rest = location.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") {
        why = "a file: address without //";
        return false;
    }
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (!authority.empty() && authority != "localhost") {
        why = "a file on another machine";
        return false;
    }
    if (slash == std::string_view::npos) {
        why = "a file: address without a path";
        return false;
    }
    std::string_view encoded = rest.substr(slash);
    // Query and fragment are cut off before decoding, so an encoded "%3F" stays part of the name.
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    std::string decoded;
    if (!PercentDecode(encoded, decoded)) {
        why = "a malformed file: address";
        return false;
    }
    path = fs::path(decoded).lexically_normal();
    return true;
}

Gathered GatherSongs(const std::vector<std::string>& locations, const fs::path& base,
                     const PlayableName& playable) {
    Gatherer gatherer(playable);
    for (const std::string& location : locations) {
        gatherer.Location(location, base, true);
    }
    return gatherer.Take();
}

Gathered GatherPlaylist(const fs::path& playlist, const PlayableName& playable) {
    Gatherer gatherer(playable);
    // The file is read as a playlist whatever its name; its entries may not be playlists
    // themselves.
    gatherer.Playlist(playlist);
    return gatherer.Take();
}

}  // namespace foreign
