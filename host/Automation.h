// The optional automation functions of an item library (platform/today.h), looked up by name
// and checked against the interface version this host was built with. UI thread only.
#pragma once

#include <string>

#include "platform/today.h"

namespace host {

struct Automation {
    TodayItemPressFunction press = nullptr;
    TodayItemGetStatusFunction status = nullptr;
    TodayItemSetListenerFunction setListener = nullptr;
    TodayItemSeekFunction seek = nullptr;
    TodayItemSetVolumeFunction setVolume = nullptr;
    // Optional: an item without it cannot be given songs from outside.
    TodayItemOpenFunction open = nullptr;

    bool Available() const { return press != nullptr; }
};

// Finds the functions in an open library (a dlopen handle). A library without the version
// function offers no automation (empty result, no problem). One with another version, or with
// a function missing, is refused: the result is empty and `problem` says why.
Automation FindAutomation(void* library, std::string& problem);

}  // namespace host
