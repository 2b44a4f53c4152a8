// Duration-scan time on a 10 MB and a 1 GB file: it must not grow with the size.
#pragma once

#include <filesystem>

// Builds both files as sparse files in folder (frames only around the places the scan reads),
// times ScanMp3Duration on each, prints both times, deletes the files. False on a failed scan.
bool RunScanBench(const std::filesystem::path& folder, int rounds);
