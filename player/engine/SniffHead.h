// The first bytes of a file that Open reads once and hands to every kind's probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SniffHead {
    // Enough for the Ogg probe, which looks as far as Tremor looks for its first page.
    static constexpr std::size_t kBytes = 65536 + 4;
    std::vector<std::uint8_t> bytes;  // fewer for a shorter file
};
