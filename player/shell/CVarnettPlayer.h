// A class the library has always exported (its copy assignment) for binary compatibility with
// earlier home-screen builds; nothing in the player uses it.
#pragma once

#include <cstdint>

class CVarnettPlayer {
public:
    CVarnettPlayer& operator=(const CVarnettPlayer& other);

private:
    std::int32_t value_ = 0;
};
