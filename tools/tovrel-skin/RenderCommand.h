// The two commands of tovrel-skin. Both take the skin's host path and return the exit code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "skin/PlayState.h"

struct RenderOptions {
    std::filesystem::path skin;
    std::filesystem::path output;
    PlayState playState = PlayState::Stopped;
    int elapsedSeconds = 0;
    std::optional<std::u16string> title;
    std::optional<int> scrollOffset;
    int leftLevel = 0;
    int rightLevel = 0;
    int positionMs = 0;
    int durationMs = 1;  // the view's own starting value
    int volume = 100;
    int pressed = -1;
    unsigned backdrop = 0x3A6EA5;  // RRGGBB
};

int RunCheck(const std::filesystem::path& skin);
int RunRender(const RenderOptions& options);
