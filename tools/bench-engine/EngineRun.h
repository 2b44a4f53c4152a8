// One play run of the engine to its end, with its messages received on a plain message loop.
#pragma once

#include <string>

#include "engine/PlayerEngine.h"

// Opens and plays path to its end. False if Open or Play failed.
bool PlayToEnd(PlayerEngine& engine, const std::u16string& path);
