// The player folder: per user, inside the device root, seeded on first use with the default
// skins, the demo tracks, the help page, "playlists\default.pl" and "playlists\config".
// Each seeded file is written whole beside its place and renamed into it, so a host killed while
// seeding leaves every file whole or absent. Files that exist are never overwritten, except a
// 0-byte one where the data has content: that is what an older, cut-short seeding left.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct PlayerFolder {
    std::filesystem::path hostPath;  // absolute
    std::u16string devicePath;       // with a trailing backslash, e.g. "\.local\share\TovrelPlayer\"
    // Files the seeding could not create, each "cannot create FILE: REASON" (a full disk). They
    // are absent, never cut short, so the next start seeds them again.
    std::vector<std::string> unseeded;
};

// Checks that `folder` lies inside the device root (set with files::SetDeviceRoot), creates it
// and seeds what is missing from `dataDir`. Returns an error text, or empty on success (when
// the folder is there; files it could not seed are listed in result.unseeded).
std::string PreparePlayerFolder(const std::filesystem::path& folder, const std::filesystem::path& dataDir,
                                PlayerFolder& result);

// The default skin's file name among dataDir/skins ("default.xml" if present, else the first
// *.xml by name), or empty.
std::string DefaultSkinName(const std::filesystem::path& dataDir);

}  // namespace host
