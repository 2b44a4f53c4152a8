// The resume point and its file form: UTF-8 text, one "key value" line each, in a fixed order,
// ending with a checksum of everything before it:
//     tovrel-resume 1 / volume 0..100 / playlist NAME.pl / entry INDEX / position MS /
//     path DEVICE-PATH / check 8 HEX DIGITS
// Anything that does not read exactly so (truncated, edited, another version) is refused.
// Pure functions: no state, any thread.
#pragma once

#include <string>

struct ResumePoint {
    int volume = 100;
    std::u16string playlist;  // the playlist's file name
    int entry = -1;
    int positionMs = 0;
    std::u16string path;  // the entry's device path
};

// The file's text for a point, and the point of a text; false for anything not written by
// FormatResume (then `point` is unchanged).
std::string FormatResume(const ResumePoint& point);
bool ParseResume(const std::string& text, ResumePoint& point);
