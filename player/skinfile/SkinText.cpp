/*
 * Decodes a skin file's bytes into UTF-16 text. A file starting with FF FE is read as
 * little-endian pairs; any other file is read one byte per character, with C0..FF moved up to the
 * Cyrillic range.
 */
#include "skinfile/SkinText.h"

std::u16string DecodeSkinText(const unsigned char* bytes, std::size_t size) {
    std::u16string text;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.reserve((size - 2) / 2);
        for (std::size_t i = 2; i + 1 < size; i += 2) {  // an odd last byte is dropped
            text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        }
        return text;
    }
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = bytes[i];
        // Example: 0xC1 becomes 0x0410 + 1 = U+0411, while 0x41 stays U+0041.
        text.push_back(b >= 0xC0 ? char16_t(0x0410 + (b - 0xC0)) : char16_t(b));
    }
    return text;
}
