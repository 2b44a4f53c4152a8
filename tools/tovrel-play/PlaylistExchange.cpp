/*
 * Converts between the player's own playlist files and foreign M3U8, M3U and PLS lists. The
 * player's playlist is always addressed through its device path; a path outside the device root
 * fails with a message that names the root. Export reads the player's entries and writes them as
 * an M3U8 of host paths. Import reads and gathers a foreign list, then stores up to
 * kMaxPlaylistEntries songs with the current entry set to the first. Each direction checks the
 * input file first, and a write goes through a temporary file where the code shows one.
 */
#include "PlaylistExchange.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lists/ForeignPlaylist.h"
#include "lists/PlaylistText.h"
#include "lists/SongGathering.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

bool DevicePathOf(const fs::path& host, std::u16string& device, std::ostream& err) {
    // A relative host path is made absolute against the working directory before it is mapped onto
    // the device root.
    if (files::ToDevicePath(fs::absolute(host), device)) {
        return true;
    }
    err << "tovrel-play: " << host.string() << " lies outside the device root "
        << files::DeviceRoot().string() << " (--device-root DIR)\n";
    return false;
}

// Written beside its place and renamed in, so a failure leaves the old file or none.
bool WriteWhole(const fs::path& out, const std::string& bytes) {
    // Truncating the file means any earlier file of the same ".tmp" name is replaced. On every
    // failure the temporary file is removed, and the rename replaces out in a single step.
    const fs::path temporary = out.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, out, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

ToolStatus ExportPlaylist(const fs::path& playlist, const fs::path& out, std::ostream& err) {
    const InputProblem problem = CheckInputFile(playlist);
    if (problem.status != kStatusOk) {
        err << "tovrel-play: " << problem.message << "\n";
        return problem.status;
    }
    std::u16string device;
    if (!DevicePathOf(playlist, device, err)) {
        return kStatusFailed;
    }
    auto contents = std::make_unique<PlaylistContents>();
    if (!ReadPlaylistContents(*contents, device.c_str())) {
        return kStatusUnreadable;
    }
    std::vector<foreign::Entry> entries;
    // Entries are read from index 0 up to count. Each device path becomes a host path, and the
    // second member is left empty.
    for (std::int32_t i = 0; i < contents->count; ++i) {
        const PlaylistEntry& entry = contents->entries[static_cast<std::size_t>(i)];
        entries.push_back({files::ToHostPath(entry.path).string(), {}});
    }
    if (!WriteWhole(out, foreign::WriteM3u8(entries))) {
        err << "tovrel-play: cannot write " << out.string() << "\n";
        return kStatusFailed;
    }
    return kStatusOk;
}

ToolStatus ImportPlaylist(const fs::path& in, const fs::path& playlist, std::ostream& err) {
    const InputProblem problem = CheckInputFile(in);
    if (problem.status != kStatusOk) {
        err << "tovrel-play: " << problem.message << "\n";
        return problem.status;
    }
    // Judged by the file name alone, before any of the content is read.
    if (!foreign::IsForeignPlaylistName(in.filename().string())) {
        err << "tovrel-play: " << in.string() << ": not an .m3u, .m3u8 or .pls file\n";
        return kStatusUnknownKind;
    }
    std::u16string device;
    if (!DevicePathOf(playlist, device, err)) {
        return kStatusFailed;
    }
    // A malformed file writes nothing.
    std::vector<foreign::Entry> entries;
    std::string error;
    if (!foreign::ReadFile(in, entries, error)) {
        err << "tovrel-play: " << in.string() << ": " << error << "\n";
        return kStatusFailed;
    }
    // Every local file is kept: the player passes over an entry it cannot play, as it does
    // for the songs of its own playlists.
    const foreign::Gathered gathered =
        foreign::GatherPlaylist(fs::absolute(in), [](std::u16string_view) { return true; });
    for (const std::string& line : gathered.problems) {
        err << "tovrel-play: " << line << "\n";
    }
    auto contents = std::make_unique<PlaylistContents>();
    for (const std::u16string& song : gathered.songs) {
        // Stops at the limit and reports how many songs did not fit: the number gathered minus
        // kMaxPlaylistEntries.
        if (contents->count >= kMaxPlaylistEntries) {
            err << "tovrel-play: " << gathered.songs.size() - kMaxPlaylistEntries
                << " entries left out: a playlist holds at most " << kMaxPlaylistEntries << "\n";
            break;
        }
        text::Copy(contents->entries[static_cast<std::size_t>(contents->count)].path, kTextBufferSize, song);
        ++contents->count;
    }
    // The new playlist starts at its first entry.
    contents->current = 0;
    if (!WritePlaylistContentsTo(*contents, device.c_str())) {
        return kStatusFailed;
    }
    return kStatusOk;
}
