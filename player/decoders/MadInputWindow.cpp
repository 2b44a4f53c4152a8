/*
 * Gives libmad the caller's bytes, or a zero-padded copy when they are shorter than the bound.
 */
#include "decoders/MadInputWindow.h"

#include <cstring>

const std::uint8_t* MadInputWindow::Prepare(const std::uint8_t* input, std::size_t length) {
    if (length >= copy_.size() || input == nullptr) return input;
    std::memcpy(copy_.data(), input, length);
    std::memset(copy_.data() + length, 0, copy_.size() - length);
    return copy_.data();
}
