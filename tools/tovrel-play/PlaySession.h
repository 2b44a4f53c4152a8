// The player mode: plays files one after another through the PlayerEngine, receiving its
// messages on a plain message loop, and shows format, title, progress and levels.
#pragma once

#include <string>
#include <vector>

#include "ToolStatus.h"

// Plays each host path in turn on the sound backend already chosen, saying on stderr why a file
// is skipped. Returns kStatusOk when every file played, else the status of the first failure;
// stops at a sound device that cannot be opened.
ToolStatus PlayFiles(const std::vector<std::string>& hostPaths);
