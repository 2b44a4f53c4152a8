// The play state: what the engine reports in ENGINE_MSG_STATE and what the transport buttons
// show. It lives with the view because the view must not see the engine; the engine, which needs
// no screen, takes it from here.
#pragma once

#include <cstdint>

enum class PlayState : std::int32_t { Stopped = 0, Playing = 1, Paused = 2 };
