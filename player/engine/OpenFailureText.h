// Why Open refused a path, in words, for tools and logs.
#pragma once

#include <string>

#include "engine/EngineTypes.h"

// "no such file", "not an MP3, Ogg Vorbis or WAV file", "a damaged MP3 file, given up at byte
// 4096", ...; empty for OpenError::None.
std::string DescribeOpenFailure(const OpenFailure& why);
