// The player mode: plays files one after another through the PlayerEngine, receiving its
// messages on a plain message loop, and shows format, title, progress and levels.
#pragma once

#include <string>
#include <vector>

// Plays each host path in turn on the sound backend already chosen. Returns 0 when every file
// played, 1 when some could not be opened or played.
int PlayFiles(const std::vector<std::string>& hostPaths);
