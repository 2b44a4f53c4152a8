// Fixed text buffers of the playlist and settings records: 259 characters and a terminator.
#pragma once

#include <cstddef>

#include "platform/types.h"

constexpr std::size_t kTextBufferSize = 260;
using TextBuffer = WCHAR[kTextBufferSize];
