// Code-point level UTF-8 and UTF-16 steps shared by the converters.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::utf {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point from utf8 at pos, advancing pos by at least one byte; ill-formed input
// gives kReplacement and advances past the maximal ill-formed subpart.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& pos);
// Decodes one code point from utf16 at pos (lone surrogates give kReplacement).
char32_t DecodeUtf16(std::u16string_view utf16, std::size_t& pos);
// Writes the UTF-8 form of cp into out (4 bytes room); returns its length.
std::size_t EncodeUtf8(char32_t cp, char* out);
// Writes the UTF-16 form of cp into out (2 units room); returns its length.
std::size_t EncodeUtf16(char32_t cp, char16_t* out);

}  // namespace platform::utf
