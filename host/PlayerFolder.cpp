#include "PlayerFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace host {
namespace fs = std::filesystem;

namespace {

void CopyMissing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        return;
    }
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory(ec)) {
            CopyMissing(entry.path(), target);
        } else if (entry.is_regular_file(ec) && !fs::exists(target, ec)) {
            // Build helpers that live beside the data are not part of the player folder.
            if (entry.path().extension() == ".sh" || entry.path().filename() == "README.md") {
                continue;
            }
            fs::copy_file(entry.path(), target, ec);
        }
    }
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
}

// The player's line files hold one byte per character; nothing above U+00FF fits.
bool ToLatin1(const std::u16string& s, std::string& out) {
    out.clear();
    for (char16_t c : s) {
        if (c > 0xFF) {
            return false;
        }
        out.push_back(static_cast<char>(c));
    }
    return true;
}

void SeedTemplate(const fs::path& templateFile, const fs::path& target, const std::string& folder,
                  const std::string& skin, bool folderFits) {
    std::error_code ec;
    if (fs::exists(target, ec) || !fs::exists(templateFile, ec)) {
        return;
    }
    std::string text = ReadAll(templateFile);
    if (!folderFits && text.find("%PLAYER_FOLDER%") != std::string::npos) {
        text = "0";  // an empty playlist: its tracks could not be named
    }
    ReplaceAll(text, "%PLAYER_FOLDER%", folder);
    ReplaceAll(text, "%DEFAULT_SKIN%", skin);
    std::ofstream(target, std::ios::binary) << text;
}

}  // namespace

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
    const fs::path absolute = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    std::u16string device;
    if (!files::ToDevicePath(absolute, device)) {
        return "the player folder " + absolute.string() + " is outside the device root " +
               files::DeviceRoot().string() +
               "; choose one inside it (--player-dir) or another root (--device-root)";
    }
    if (device.empty() || device.back() != u'\\') {
        device.push_back(u'\\');
    }
    fs::create_directories(absolute, ec);
    if (!fs::is_directory(absolute, ec)) {
        return "cannot create the player folder " + absolute.string();
    }
    CopyMissing(dataDir / "skins", absolute / "skins");
    CopyMissing(dataDir / "audio", absolute / "audio");
    CopyMissing(dataDir / "help", absolute / "help");
    fs::create_directories(absolute / "playlists", ec);
    std::string folderText;
    const bool fits = ToLatin1(device, folderText);
    const std::string skin = DefaultSkinName(dataDir);
    SeedTemplate(dataDir / "playlists" / "default.pl.in", absolute / "playlists" / "default.pl", folderText,
                 skin, fits);
    SeedTemplate(dataDir / "playlists" / "config.in", absolute / "playlists" / "config", folderText, skin,
                 fits);
    result.hostPath = absolute;
    result.devicePath = device;
    return {};
}

}  // namespace host
