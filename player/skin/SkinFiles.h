// The skin files of a folder. UI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// File names (with ".xml") of the files matching "*.xml" in skinsFolder (a device path with its
// trailing backslash), in the order the file system enumerates them. Folders are left out.
std::vector<std::u16string> EnumerateSkinFiles(std::u16string_view skinsFolder);

// The skin to use when the settings name none: "default.xml" when the folder has it, else the
// first of its skin files by name; empty when there is none.
std::u16string DefaultSkinFile(std::u16string_view skinsFolder);
