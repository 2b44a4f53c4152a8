// Device path helpers shared by the file calls. Internal to the platform.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::files {

// False for names the device refuses: wildcards, `<>|"` and control characters.
bool IsValidDevicePath(std::u16string_view devicePath);
// Where a device path leads on the host. Within a FolderLookupBatch, `folderFd` is a
// descriptor of its folder (owned by the batch) and `name` the entry's name there, so that a
// call such as fstatat(folderFd, name) walks one component; elsewhere `folderFd` is AT_FDCWD
// and `name` the whole host path.
struct HostFile {
    std::filesystem::path path;
    int folderFd = AT_FDCWD;
    std::string name;
    bool leafKnown = false;  // *leaf (below) holds the entry's stat, following a link
};
// wantPath false: within a batch, `path` may be left empty (the caller uses folderFd and name).
// leaf: within a batch, the entry is probed with stat (not lstat), saving the caller one.
HostFile ResolveHostFile(std::u16string_view devicePath, bool wantPath = true, struct stat* leaf = nullptr);

// True when the path names the root itself ("\", "", "\.\..").
bool IsRootPath(std::u16string_view devicePath);
// Splits a pattern into its folder part (may be empty: the root) and its last component.
void SplitLastComponent(std::u16string_view devicePath, std::u16string_view& folder,
                        std::u16string_view& name);

}  // namespace platform::files
