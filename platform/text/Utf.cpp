/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each decoder reads one scalar
 * value at the caller's position and moves that position past what it consumed. Each encoder
 * writes the value into a small caller buffer and returns how many units it wrote. Utf8ToUtf16 and
 * Utf16ToUtf8 loop decode-then-encode until the position reaches the end, so an ill-formed stretch
 * becomes U+FFFD instead of stopping the conversion. Both decoders always advance the position by
 * at least one unit, which is what ends the loops.
 */
#include "text/Utf.h"

#include <string>

#include "platform/text.h"

namespace platform::utf {

// The caller must ensure pos < utf8.size(), because the lead byte is read unchecked. Example: E2
// 82 AC gives more = 2 and cp = 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(pos++);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t more = 0;
    char32_t cp = 0;
    // The allowed range of the second byte excludes overlong forms, surrogates and values
    // above U+10FFFF, so they fail at the earliest byte as the Unicode recommendation wants.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads C0 and C1 could only start overlong forms, so they fall to the else branch with F5 to
    // FF and stray continuation bytes, consuming one byte each.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return kReplacement;
    }
    // A sequence cut off by the end of input gives kReplacement, with pos left just past the lead
    // and any valid continuation bytes.
    for (std::size_t i = 0; i < more; ++i) {
        if (pos >= utf8.size()) {
            return kReplacement;
        }
        const unsigned char next = byte(pos);
        if (next < low || next > high) {
            return kReplacement;  // the offending byte starts the next character
        }
        // Only the second byte has a narrowed range; later bytes accept any continuation byte.
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    return cp;
}

char32_t DecodeUtf16(std::u16string_view utf16, std::size_t& pos) {
    const char16_t unit = utf16[pos++];
    if (unit < 0xD800 || unit > 0xDFFF) {
        return unit;
    }
    // A high surrogate followed by a low one combines into one value. For example, D83D DE00 gives
    // 0x10000 + ((0x3D << 10) | 0x200) = 0x1F600.
    if (unit <= 0xDBFF && pos < utf16.size() && utf16[pos] >= 0xDC00 && utf16[pos] <= 0xDFFF) {
        const char16_t trail = utf16[pos++];
        return 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (trail - 0xDC00));
    }
    // A lone low surrogate, or a high surrogate without a trail, consumes one unit only.
    return kReplacement;
}

// There is no range check here. The decoders never return surrogates or values above U+10FFFF, so
// the converters only pass scalar values. For 0x20AC the bytes are E0|0x2, 0x80|0x02 and
// 0x80|0x2C, which is E2 82 AC.
std::size_t EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

std::size_t EncodeUtf16(char32_t cp, char16_t* out) {
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    // Taking away 0x10000 leaves a 20-bit value, split into a high 10 bits and a low 10 bits.
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

}  // namespace platform::utf

namespace text {

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each decoded UTF-8 step of n bytes gives at most n UTF-16 units, so this reservation is an
    // upper bound.
    out.reserve(utf8.size());
    char16_t units[2];
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = platform::utf::DecodeUtf8(utf8, pos);
        out.append(units, platform::utf::EncodeUtf16(cp, units));
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // This is only a starting size, since one UTF-16 unit can need up to three UTF-8 bytes.
    out.reserve(utf16.size());
    char bytes[4];
    for (std::size_t pos = 0; pos < utf16.size();) {
        const char32_t cp = platform::utf::DecodeUtf16(utf16, pos);
        out.append(bytes, platform::utf::EncodeUtf8(cp, bytes));
    }
    return out;
}

}  // namespace text
