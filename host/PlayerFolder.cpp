/*
 * Prepares the player folder. It resolves the folder to an absolute path, requires it to map to a
 * device path, and creates it. It then copies the data's skins, audio and help files where they
 * are missing or empty, and fills two playlist templates with the device folder and the default
 * skin. Every write goes through a temporary file renamed over the target. Failures are gathered
 * in result.unseeded without stopping the rest. Files already present and not empty are left as
 * they are.
 */
#include "PlayerFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace host {
namespace fs = std::filesystem;

namespace {

// True when target should be (re)seeded: it is absent, or an empty file where the data is not.
bool NeedsSeed(const fs::path& target, std::uintmax_t dataSize) {
    std::error_code ec;
    // symlink_status does not follow links, so a symlink at target, even a dangling one, counts as
    // present and is not seeded over.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return true;
    // An empty target is reseeded only when the data is not empty, so a zero-byte data file is not
    // copied again on every start; a size that cannot be read counts as no need.
    return fs::is_regular_file(status) && dataSize > 0 && fs::file_size(target, ec) == 0 && !ec;
}

std::string CannotCreate(const fs::path& target, int error) {
    return "cannot create " + target.string() + ": " + std::generic_category().message(error);
}

// Writes bytes to target through "<target>.tmp", flushed to disk and renamed over target, as
// the player's own saves do. On failure the temporary file goes, target is untouched (so the
// next start seeds it again) and the problem names the file and the reason.
bool WriteWhole(const fs::path& target, const std::string& bytes, std::vector<std::string>& problems) {
    const fs::path temporary = target.string() + ".tmp";
    // O_TRUNC overwrites a temporary file left by an earlier failed attempt.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problems.push_back(CannotCreate(target, errno));
        return false;
    }
    int error = 0;
    // Loops over partial writes and retries on EINTR; a write of 0 bytes is taken as ENOSPC so the
    // loop cannot spin.
    for (std::size_t done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            error = n < 0 ? errno : ENOSPC;
        }
    }
    // Syncing before the rename keeps target from being replaced by a file whose bytes are not yet
    // on disk; the first error seen is the one reported.
    if (::fsync(fd) != 0 && error == 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        problems.push_back(CannotCreate(target, error));
    }
    return error == 0;
}

// False when the file cannot be read whole: nothing must then be seeded from it.
bool ReadAll(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives false; afterwards only a hard read error does.
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return !in.bad();
}

void CopyMissing(const fs::path& from, const fs::path& to, std::vector<std::string>& problems) {
    std::error_code ec;
    // A data folder that is absent or not a folder seeds nothing and reports nothing.
    if (!fs::is_directory(from, ec)) {
        return;
    }
    fs::create_directories(to, ec);
    if (ec) {
        problems.push_back("cannot create the folder " + to.string() + ": " + ec.message());
        return;
    }
    // On an iteration error the loop sees no entries; subfolders are copied through recursion.
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory(ec)) {
            CopyMissing(entry.path(), target, problems);
        } else if (entry.is_regular_file(ec) && NeedsSeed(target, entry.file_size(ec))) {
            // Build helpers that live beside the data are not part of the player folder.
            if (entry.path().extension() == ".sh" || entry.path().filename() == "README.md") {
                continue;
            }
            std::string bytes;
            if (ReadAll(entry.path(), bytes)) WriteWhole(target, bytes, problems);
        }
    }
}

void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that contains `what` is not
    // replaced again.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
}

// The player's line files hold one byte per character; nothing above U+00FF fits.
bool ToLatin1(const std::u16string& s, std::string& out) {
    out.clear();
    for (char16_t c : s) {
        // Surrogates are above 0xFF too, so any character outside the basic plane also fails.
        if (c > 0xFF) {
            return false;
        }
        out.push_back(static_cast<char>(c));
    }
    return true;
}

void SeedTemplate(const fs::path& templateFile, const fs::path& target, const std::string& folder,
                  const std::string& skin, bool folderFits, std::vector<std::string>& problems) {
    std::error_code ec;
    // The template's own size decides, as in CopyMissing, whether an empty target is reseeded.
    if (!fs::exists(templateFile, ec) || !NeedsSeed(target, fs::file_size(templateFile, ec))) {
        return;
    }
    std::string text;
    if (!ReadAll(templateFile, text)) {
        return;
    }
    // The whole template is replaced only when it uses the folder placeholder; other templates are
    // still filled.
    if (!folderFits && text.find("%PLAYER_FOLDER%") != std::string::npos) {
        text = "0";  // an empty playlist: its tracks could not be named
    }
    ReplaceAll(text, "%PLAYER_FOLDER%", folder);
    ReplaceAll(text, "%DEFAULT_SKIN%", skin);
    WriteWhole(target, text, problems);
}

}  // namespace

// Prefers "default.xml", else the alphabetically first .xml file in the data's skins folder; a
// missing or unreadable folder gives an empty name.
std::string DefaultSkinName(const fs::path& dataDir) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dataDir / "skins", ec)) {
        if (entry.path().extension() == ".xml") {
            names.push_back(entry.path().filename().string());
        }
    }
    if (std::find(names.begin(), names.end(), "default.xml") != names.end()) {
        return "default.xml";
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

std::string PreparePlayerFolder(const fs::path& folder, const fs::path& dataDir, PlayerFolder& result) {
    std::error_code ec;
    // weakly_canonical resolves "..", "." and links in the parts that exist, so the device check
    // sees the real location.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    std::u16string device;
    if (!files::ToDevicePath(absolute, device)) {
        return "the player folder " + absolute.string() + " is outside the device root " +
               files::DeviceRoot().string() +
               "; choose one inside it (--player-dir) or another root (--device-root)";
    }
    // The device path is made to end in a backslash; an empty one becomes a single backslash.
    if (device.empty() || device.back() != u'\\') {
        device.push_back(u'\\');
    }
    // The folder is created only after the device check, so a folder outside the device root is
    // not made.
    fs::create_directories(absolute, ec);
    if (!fs::is_directory(absolute, ec)) {
        return "cannot create the player folder " + absolute.string();
    }
    // Cleared first, so `unseeded` holds only this call's problems.
    result.unseeded.clear();
    CopyMissing(dataDir / "skins", absolute / "skins", result.unseeded);
    CopyMissing(dataDir / "audio", absolute / "audio", result.unseeded);
    CopyMissing(dataDir / "help", absolute / "help", result.unseeded);
    // Made even when no template is seeded; a failure here is not reported itself but shows when
    // the templates cannot be written.
    fs::create_directories(absolute / "playlists", ec);
    std::string folderText;
    // Computed once for both templates.
    const bool fits = ToLatin1(device, folderText);
    const std::string skin = DefaultSkinName(dataDir);
    SeedTemplate(dataDir / "playlists" / "default.pl.in", absolute / "playlists" / "default.pl", folderText,
                 skin, fits, result.unseeded);
    SeedTemplate(dataDir / "playlists" / "config.in", absolute / "playlists" / "config", folderText, skin,
                 fits, result.unseeded);
    // The paths in `result` are set only on success.
    result.hostPath = absolute;
    result.devicePath = device;
    return {};
}

}  // namespace host
