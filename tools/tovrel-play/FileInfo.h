// What the player knows of a file before playing it: MP3 or not, the stream format, the
// estimated duration and the ID3v1 fields.
#pragma once

#include <ostream>
#include <string>

// Prints a block of lines about one file (device path; shownName heads the block). True if the
// file is MP3 and its duration scan succeeded.
bool PrintFileInfo(std::ostream& out, const std::u16string& devicePath, const std::string& shownName);
