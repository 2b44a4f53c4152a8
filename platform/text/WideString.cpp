/*
 * Holds helpers for UTF-16 text kept in WCHAR buffers or u16string views. They cover bounded copy
 * and append into zero-terminated buffers of fixed size, and an ASCII/Latin-1 case fold with a
 * comparison built on it. They also widen byte strings and format and parse 64-bit decimal
 * integers. None of the functions keeps state, and Append does its writing through Copy once it
 * has found the current end.
 */
#include <algorithm>
#include <climits>
#include <string>

#include "platform/text.h"

namespace text {

// A null pointer counts as an empty string.
std::size_t Length(const WCHAR* s) {
    if (s == nullptr) {
        return 0;
    }
    std::size_t n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

// dstCount includes room for the terminator, and the return value counts copied units without it.
// Example: with dstCount 4 and a source of "ab" plus one surrogate pair, n = min(4, 3) = 3 would
// split the pair, so n becomes 2 and dst holds "ab".
std::size_t Copy(WCHAR* dst, std::size_t dstCount, std::u16string_view src) {
    if (dst == nullptr || dstCount == 0) {
        return 0;
    }
    std::size_t n = std::min(src.size(), dstCount - 1);
    // Cut before a surrogate pair rather than through it.
    if (n > 0 && n < src.size() && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF && src[n] >= 0xDC00 &&
        src[n] <= 0xDFFF) {
        --n;
    }
    std::copy_n(src.data(), n, dst);
    dst[n] = 0;
    return n;
}

std::size_t Copy(WCHAR* dst, std::size_t dstCount, const WCHAR* src) {
    return Copy(dst, dstCount, std::u16string_view(src == nullptr ? u"" : src));
}

// Returns only the number of units appended, not the new total length.
std::size_t Append(WCHAR* dst, std::size_t dstCount, std::u16string_view src) {
    if (dst == nullptr || dstCount == 0) {
        return 0;
    }
    // Look for the terminator only inside the buffer; an unterminated buffer is cut.
    std::size_t used = 0;
    while (used < dstCount && dst[used] != 0) {
        ++used;
    }
    // A buffer with no terminator is terminated in its last slot, and nothing is appended.
    if (used == dstCount) {
        dst[dstCount - 1] = 0;
        return 0;
    }
    return Copy(dst + used, dstCount - used, src);
}

char16_t FoldCase(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z') {
        return static_cast<char16_t>(unit + 0x20);
    }
    // Latin-1 capitals, except the multiplication sign.
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) {
        return static_cast<char16_t>(unit + 0x20);
    }
    return unit;
}

// Orders by folded unit values, and a proper prefix sorts first. For example, "abc" against "ABCd"
// gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = FoldCase(a[i]);
        const char16_t y = FoldCase(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

// Each byte becomes the unit with the same value, so bytes above 0x7F turn into Latin-1 code
// points instead of being decoded as UTF-8.
std::u16string Wide(std::string_view ascii) {
    std::u16string out(ascii.size(), u'\0');
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        out[i] = static_cast<unsigned char>(ascii[i]);
    }
    return out;
}

std::u16string FormatInt(long long value) {
    // Work in unsigned so the most negative value has a magnitude.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // 24 slots cover the at most 20 decimal digits of an unsigned 64-bit value.
    char16_t digits[24];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::u16string out;
    if (value < 0) {
        out.push_back(u'-');
    }
    while (n > 0) {
        out.push_back(digits[--n]);
    }
    return out;
}

// Skips spaces and \t through \r, takes one optional sign, then reads digits up to the first
// non-digit. Input with no digits gives 0.
long long ParseIntPrefix(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Accumulate as a negative number: its range holds the most negative value. Saturates.
    long long result = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        const int digit = s[i] - u'0';
        // Testing before the multiply keeps result * 10 - digit from going below LLONG_MIN. On
        // overflow the rest of the digits are skipped and the value stays at LLONG_MIN.
        if (result < (LLONG_MIN + digit) / 10) {
            result = LLONG_MIN;
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
                ++i;
            }
            break;
        }
        result = result * 10 - digit;
    }
    if (negative) {
        return result;
    }
    // "9223372036854775808" accumulates exactly to LLONG_MIN, and negating that would overflow, so
    // it maps to LLONG_MAX just as saturation does.
    return result == LLONG_MIN ? LLONG_MAX : -result;
}

}  // namespace text
