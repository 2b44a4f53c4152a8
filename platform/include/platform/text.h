// UTF-16 text: the device's wide strings are char16_t. Conversions to and from UTF-8 (host
// paths, terminal output) and the device's 8-bit code page (Windows-1252, used for tag text).
//
// All functions are pure and thread-safe. Fixed-size buffers follow the device's rule: a count
// is the buffer size in units including the terminator; output is truncated, never overflowed.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

constexpr UINT CP_ACP = 0;  // the device's ANSI code page: Windows-1252
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// MultiByteToWideChar-like: converts srcLen bytes (-1: up to and including the terminator) of
// src in codePage into dst (dstLen units). Returns the units written (including the terminator
// when it was converted), or, with dstLen 0, the units needed. 0 on failure (dst too small: as
// much as fits is written, whole characters only, and the last unit set to 0 when dstLen > 0;
// GetLastError is then ERROR_INSUFFICIENT_BUFFER). flags are ignored. Unknown code pages, a null
// source or srcLen 0 fail with ERROR_INVALID_PARAMETER. WideCharToMultiByte works the same way;
// for CP_ACP/CP_1252 a unit the page lacks becomes *defaultChar ('?' when null) and sets
// *usedDefault; for CP_UTF8 lone surrogates become U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefault);

namespace text {

// Well-formed conversions; invalid input becomes U+FFFD (UTF-8 in) or '?'-free replacement
// (lone surrogates become U+FFFD when going out).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Windows-1252 byte <-> UTF-16 unit. Unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 control of the same value, as the device does.
char16_t Cp1252ToUnit(unsigned char byte);
// '?' for units the code page lacks.
unsigned char UnitToCp1252(char16_t unit);

// Length of a zero-terminated wide string.
std::size_t Length(const WCHAR* s);
// Copies src into dst of dstCount units, always terminating (dstCount > 0); returns units copied.
// A cut never splits a surrogate pair: the pair is left out whole.
std::size_t Copy(WCHAR* dst, std::size_t dstCount, const WCHAR* src);
std::size_t Copy(WCHAR* dst, std::size_t dstCount, std::u16string_view src);
// Appends like Copy; the result is cut to dstCount - 1 units.
std::size_t Append(WCHAR* dst, std::size_t dstCount, std::u16string_view src);
// Case-insensitive comparison as the device does it (ASCII and Latin-1 letters fold).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
char16_t FoldCase(char16_t unit);
// ASCII literal helper: text::Wide("abc").
std::u16string Wide(std::string_view ascii);
// Decimal formatting and parsing of wide text (atoi-like: leading digits, 0 if none).
std::u16string FormatInt(long long value);
long long ParseIntPrefix(std::u16string_view s);

}  // namespace text
