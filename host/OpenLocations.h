// Songs handed to the screen's item from outside: the command line, a drop on the window and
// the session bus (a second start, the desktop's "open with") all go through OpenInItem.
// UI thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TodayItem.h"

namespace host {

// Paths as a program is given them, made absolute against `base`; URIs ("scheme://...") and
// absolute paths are kept as they are.
std::vector<std::string> AbsoluteLocations(const std::vector<std::string>& given,
                                           const std::filesystem::path& base);

// Gives the locations to the item (TodayItemOpen); whatever it leaves out is written to
// standard error, one line each, or into `problems` when given. Returns how many songs it
// appended, or -1 when the item takes no songs or has not started.
int OpenInItem(TodayItem& item, const std::vector<std::string>& locations,
               std::vector<std::string>* problems = nullptr);

}  // namespace host
