// The media files the engine tests play, made once per test program in one temporary device
// root: a 3-second and a short (shorter than the output ring) version of each kind.
#pragma once

#include <string>

#include "EngineTestSupport.h"
#include "engine/PlayerEngine.h"

struct EngineMedia {
    TempDevice device;
    Bytes longPcm;         // 44100 Hz stereo, 3 s
    Bytes shortPcm;        // 44100 Hz stereo, 0.25 s
    bool encoded = false;  // lame and oggenc made the MP3 and Ogg files
};

// Made on first use; later TempDevice objects must not be created by tests that use it.
EngineMedia& Media();

// Plays path to the file: backend and returns what was heard. `during` runs right after Play
// returned true. Fails the test (empty result) if the run does not end.
PlayedWav PlayToFile(PlayerEngine& engine, MessageLog& log, const std::u16string& path,
                     const std::function<void()>& during = {});
