// The skin files of a folder, and the skin chooser's list of them. UI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

// File names (with ".xml") of the files matching "*.xml" in skinsFolder (a device path with its
// trailing backslash), in the order the file system enumerates them. Folders are left out.
std::vector<std::u16string> EnumerateSkinFiles(std::u16string_view skinsFolder);

// Empties the combo box and adds the file name of every "*.xml" file of skinsFolder (the combo
// box sorts them when it is sorted).
void ListSkins(std::u16string_view skinsFolder, HWND comboBox);
// Selects the entry whose text is skinFile, compared whole and without regard to case (a
// prefix would also match "a.xml.xml"). False, with the selection unchanged, when none is.
bool SelectSkinInList(HWND comboBox, std::u16string_view skinFile);
// The skin to use when the settings name none: "default.xml" when the folder has it, else the
// first of its skin files by name; empty when there is none.
std::u16string DefaultSkinFile(std::u16string_view skinsFolder);
