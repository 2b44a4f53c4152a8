// Device path helpers shared by the file calls. Internal to the platform.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform::files {

// False for names the device refuses: wildcards, `<>|"` and control characters.
bool IsValidDevicePath(std::u16string_view devicePath);
// True when the path names the root itself ("\", "", "\.\..").
bool IsRootPath(std::u16string_view devicePath);
// Splits a pattern into its folder part (may be empty: the root) and its last component.
void SplitLastComponent(std::u16string_view devicePath, std::u16string_view& folder,
                        std::u16string_view& name);

}  // namespace platform::files
