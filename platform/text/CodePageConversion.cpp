/*
 * Converts between UTF-16 and two multi-byte code pages, Windows-1252 (also used for CP_ACP) and
 * UTF-8, in the Win32 calling style. A source length of -1 means NUL-terminated and includes the
 * terminator, a destination length of 0 asks for the needed size, and a too-small buffer gets a
 * truncated, terminated prefix with ERROR_INSUFFICIENT_BUFFER and a result of 0.
 * MultiByteToWideChar converts everything into a temporary first; WideCharToMultiByte counts and
 * copies in one pass, character by character.
 */
#include <cstring>
#include <new>
#include <string>

#include "platform/text.h"
#include "text/Utf.h"

namespace {

enum class Page { Cp1252, Utf8, Unknown };

// Any other code page makes both conversions fail with ERROR_INVALID_PARAMETER.
Page PageOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_1252:
            return Page::Cp1252;
        case CP_UTF8:
            return Page::Utf8;
        default:
            return Page::Unknown;
    }
}

// Unicode text of one character of the wide side, as the multi-byte side writes it.
std::size_t EncodeMultiByte(Page page, char32_t cp, char* out, char defaultChar, bool& usedDefault) {
    if (page == Page::Utf8) {
        return platform::utf::EncodeUtf8(cp, out);
    }
    // Characters outside the BMP cannot be mapped; a result of '?' counts as unmappable unless the
    // input was '?' itself. UTF-8 never uses the default.
    unsigned char byte = cp < 0x10000 ? text::UnitToCp1252(static_cast<char16_t>(cp)) : '?';
    if (byte == '?' && cp != U'?') {
        usedDefault = true;
        out[0] = defaultChar;
    } else {
        out[0] = static_cast<char>(byte);
    }
    return 1;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, WCHAR* dst, int dstLen) {
    const Page page = PageOf(codePage);
    // A source length of 0 is rejected rather than converted to nothing.
    if (page == Page::Unknown || src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dstLen > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1, "ab" is read as 3 bytes, so the result counts 3 units including the terminator.
    const std::string_view in(src, srcLen == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLen));
    std::u16string wide;
    try {
        if (page == Page::Utf8) {
            wide = text::Utf8ToUtf16(in);
        } else {
            // Windows-1252 is single-byte: one UTF-16 unit per input byte.
            wide.resize(in.size());
            for (std::size_t i = 0; i < in.size(); ++i) {
                wide[i] = text::Cp1252ToUnit(static_cast<unsigned char>(in[i]));
            }
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The count must fit the int result.
    if (wide.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(wide.size());
    if (dstLen == 0) {
        return needed;
    }
    if (needed <= dstLen) {
        std::memcpy(dst, wide.data(), wide.size() * sizeof(WCHAR));
        return needed;
    }
    // Too small: keep what fits, never half a surrogate pair, and terminate.
    std::size_t keep = static_cast<std::size_t>(dstLen) - 1;
    if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) {
        --keep;
    }
    std::memcpy(dst, wide.data(), keep * sizeof(WCHAR));
    dst[keep] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefault) {
    const Page page = PageOf(codePage);
    if (page == Page::Unknown || src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dstLen > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string_view in(src,
                                 srcLen == -1 ? text::Length(src) + 1 : static_cast<std::size_t>(srcLen));
    // With no default character given, '?' is used.
    const char fallback = defaultChar != nullptr ? *defaultChar : '?';
    bool defaulted = false;
    std::size_t needed = 0;
    std::size_t written = 0;
    bool overflow = false;
    char bytes[4];
    for (std::size_t pos = 0; pos < in.size();) {
        // Advances pos by one unit or, for a surrogate pair, by two.
        const char32_t cp = platform::utf::DecodeUtf16(in, pos);
        const std::size_t length = EncodeMultiByte(page, cp, bytes, fallback, defaulted);
        needed += length;
        // After an overflow the loop still counts needed and still records use of the default,
        // though nothing more is written.
        if (dstLen == 0 || overflow) {
            continue;
        }
        // Writing stops at the first character that does not fit whole, so the output stays a
        // prefix even when a later, shorter character would fit.
        if (written + length > static_cast<std::size_t>(dstLen)) {
            overflow = true;
            continue;
        }
        std::memcpy(dst + written, bytes, length);
        written += length;
    }
    if (usedDefault != nullptr) {
        *usedDefault = defaulted ? TRUE : FALSE;
    }
    // Too large for the int result; reported even when the buffer was big enough.
    if (needed > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dstLen == 0) {
        return static_cast<int>(needed);
    }
    if (overflow) {
        // Whole characters only, then the terminator in the last byte at the latest.
        if (written == static_cast<std::size_t>(dstLen)) {
            std::size_t cut = written - 1;
            if (page == Page::Utf8) {
                while (cut > 0 && (static_cast<unsigned char>(dst[cut]) & 0xC0) == 0x80) {
                    --cut;
                }
            }
            written = cut;
        }
        dst[written] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(written);
}
