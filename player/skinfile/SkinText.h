// How a skin file's bytes become text: a file starting with FF FE is UTF-16LE; any other file
// is one byte per character, the bytes C0..FF standing for U+0410..U+044F (the Cyrillic
// letters of the device's code page 1251) and every other byte for the character of the same
// code. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>

std::u16string DecodeSkinText(const unsigned char* bytes, std::size_t size);
