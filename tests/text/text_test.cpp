/*
 * Checks the text conversions from platform/text.h: UTF-8 and UTF-16 in both directions with
 * replacement of ill-formed input, the Windows-1252 byte mapping, MultiByteToWideChar and
 * WideCharToMultiByte with their length, terminator and buffer-size rules, and the bounded
 * wide-string helpers Copy, Append, CompareNoCase, FormatInt, ParseIntPrefix and Wide. Several
 * tests loop over case tables and tag each failure with the case's name or value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/text.h"

namespace {

// One table row: a label printed on failure, the UTF-8 input, and the UTF-16 it must decode to.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Ill-formed input gives one U+FFFD per maximal ill-formed subpart.
const std::vector<Utf8Case> kUtf8Cases = {
    {"ascii", "abc", u"abc"},
    {"two byte", "\xC3\xA9", u"\u00E9"},
    {"three byte", "\xE2\x82\xAC", u"\u20AC"},
    {"four byte pair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"lone continuation", "a\x80z", u"a\uFFFDz"},
    {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong three byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"truncated at end", "ab\xE2\x82", u"ab\uFFFD"},
    {"truncated before ascii", "\xF0\x9F\x8Ex", u"\uFFFDx"},
    {"invalid lead bytes", "\xF5\xFF", u"\uFFFD\uFFFD"},
};

// EXPECT keeps going after a failing row, so one bad case does not hide the others.
TEST(TextUtf, DecodesAndReplacesIllFormedUtf8) {
    for (const auto& c : kUtf8Cases) {
        EXPECT_EQ(text::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
    }
}

// A well-formed pair becomes one four-byte UTF-8 sequence. Any surrogate outside a high-then-low
// pair, including a reversed pair or a high one at the end, becomes the three-byte encoding of
// U+FFFD.
TEST(TextUtf, EncodesUtf16WithPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(text::Utf16ToUtf8(u"a\u00E9\u20AC\U0001F3B5"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    // Built unit by unit because a lone surrogate cannot be written inside a u"" literal.
    const char16_t loneHigh[] = {u'a', 0xD83C, u'b', 0};
    const char16_t loneLow[] = {0xDFB5, 0};
    const char16_t reversed[] = {0xDFB5, 0xD83C, 0};
    const char16_t highAtEnd[] = {u'x', 0xD83C, 0};
    EXPECT_EQ(text::Utf16ToUtf8(loneHigh),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(text::Utf16ToUtf8(loneLow), "\xEF\xBF\xBD");
    EXPECT_EQ(text::Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(text::Utf16ToUtf8(highAtEnd), "x\xEF\xBF\xBD");
}

TEST(TextUtf, EveryCodePointRoundTrips) {
    // Every code point below 0x11000 is tried, then steps of 0x101 sample the rest: after 0x10FFF
    // comes 0x11000, then 0x11101, 0x11202 and so on up to 0x10FFFF.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x11000 ? 1 : 0x101)) {
        // Surrogate code points have no UTF-8 form, so they are skipped.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        std::u16string wide;
        if (cp < 0x10000) {
            wide.push_back(static_cast<char16_t>(cp));
        } else {
            // Standard pair split: for U+1F3B5, cp - 0x10000 = 0xF3B5, so the high unit is 0xD800
            // + 0x3C = 0xD83C and the low unit is 0xDC00 + 0x3B5 = 0xDFB5.
            wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        // ASSERT stops at the first failing code point, printed in hex, instead of repeating
        // failures across the whole loop.
        ASSERT_EQ(text::Utf8ToUtf16(text::Utf16ToUtf8(wide)), wide) << std::hex << static_cast<unsigned>(cp);
    }
}

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes outside 0x80-0x9F map to the equal code unit, and bytes inside that range use the table.
// Each unit must also map back to its own byte, so no two bytes share a unit.
TEST(TextCp1252, EveryByteMapsAndRoundTrips) {
    for (unsigned b = 0; b < 256; ++b) {
        const char16_t expected = (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
        EXPECT_EQ(text::Cp1252ToUnit(static_cast<unsigned char>(b)), expected) << std::hex << b;
        EXPECT_EQ(text::UnitToCp1252(expected), b) << std::hex << b;
    }
}

// Units above 0xFF, and C1 units that the code page does not keep, have no byte, so each encodes
// as '?'.
TEST(TextCp1252, UnitsOutsideTheCodePageBecomeQuestionMarks) {
    for (char16_t unit : {char16_t{0x0100}, char16_t{0x0080}, char16_t{0x009F}, char16_t{0x4E2D},
                          char16_t{0xD83C}, char16_t{0xFFFD}}) {
        EXPECT_EQ(text::UnitToCp1252(unit), '?') << std::hex << static_cast<unsigned>(unit);
    }
}

// Each case first asks for the size with a null buffer and length -1, which counts the terminator,
// and then converts into exactly that many units.
TEST(TextMultiByteToWideChar, ConvertsEachCodePage) {
    struct Case {
        UINT codePage;
        const char* bytes;
        std::u16string expected;  // including the terminator
    } cases[] = {
        {CP_ACP, "Caf\xE9 \x80\x99", std::u16string(u"Caf\u00E9 \u20AC\u2122", 8)},
        {CP_1252, "\x8D\x81", std::u16string(u"\u008D\u0081", 3)},
        {CP_UTF8, "Caf\xC3\xA9 \xF0\x9F\x8E\xB5", std::u16string(u"Caf\u00E9 \U0001F3B5", 8)},
        {CP_UTF8, "bad\xFF", std::u16string(u"bad\uFFFD", 5)},
    };
    for (const auto& c : cases) {
        const int needed = MultiByteToWideChar(c.codePage, 0, c.bytes, -1, nullptr, 0);
        ASSERT_EQ(needed, static_cast<int>(c.expected.size()));
        // Prefilled with '#' so any unit the call fails to write stands out in the comparison.
        std::u16string out(static_cast<std::size_t>(needed), u'#');
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes, -1, out.data(), needed), needed);
        EXPECT_EQ(out, c.expected);
    }
}

// With an explicit length, only those bytes are converted and no terminator is added: 2 bytes of
// "abc" give 'a' and 'b', and out[2] keeps its '#'.
TEST(TextMultiByteToWideChar, ExplicitLengthWritesNoTerminator) {
    WCHAR out[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, out, 4), 2);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], u'b');
    EXPECT_EQ(out[2], u'#');
}

TEST(TextMultiByteToWideChar, TooSmallBufferTruncatesTerminatesAndFails) {
    // A 30-byte tag field into a 31-unit field fits exactly; one unit less does not.
    const std::string field(30, 'x');
    WCHAR tag[31];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, field.c_str(), -1, tag, 31), 31);
    EXPECT_EQ(text::Length(tag), 30u);

    WCHAR guard[6] = {u'#', u'#', u'#', u'#', u'#', u'!'};
    SetLastError(0);
    // Five units hold only "abcd" and a terminator, so the call returns 0 with
    // ERROR_INSUFFICIENT_BUFFER yet leaves a terminated prefix; guard[5], beyond the length given,
    // stays '!'.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdefgh", -1, guard, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(guard), u"abcd");
    EXPECT_EQ(guard[5], u'!');

    // Never half a surrogate pair.
    WCHAR pair[3];
    // Three units hold 'a', a terminator and one spare unit; the four-byte character needs a whole
    // pair, so only 'a' is kept.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xF0\x9F\x8E\xB5", -1, pair, 3), 0);
    EXPECT_EQ(std::u16string(pair), u"a");
}

// Each call breaks one rule: an unsupported code page, a null source, a zero length or one below
// -1, or a null destination with a nonzero size. All must return 0 with ERROR_INVALID_PARAMETER.
TEST(TextMultiByteToWideChar, RejectsBadArguments) {
    WCHAR out[4];
    for (auto call : {+[](WCHAR* o) { return MultiByteToWideChar(437, 0, "a", -1, o, 4); },
                      +[](WCHAR* o) { return MultiByteToWideChar(CP_ACP, 0, nullptr, -1, o, 4); },
                      +[](WCHAR* o) { return MultiByteToWideChar(CP_ACP, 0, "a", 0, o, 4); },
                      +[](WCHAR* o) { return MultiByteToWideChar(CP_ACP, 0, "a", -2, o, 4); },
                      +[](WCHAR*) { return MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 4); }}) {
        // Clearing the error first shows that each call sets it, rather than leaving an older
        // value in place.
        SetLastError(0);
        EXPECT_EQ(call(out), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

// With CP_ACP and a null default, units outside Windows-1252 become '?' and usedDefault turns
// true; the literal '?' at the end is kept as it is.
TEST(TextWideCharToMultiByte, ConvertsEachCodePageWithDefaults) {
    const char16_t mixed[] = u"\u00E9\u20AC\u4E2D\U0001F3B5?";
    char out[32];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, mixed, -1, out, sizeof out, nullptr, &usedDefault);
    // Six bytes: five characters and the terminator, because the surrogate pair becomes a single
    // default character, not two.
    ASSERT_EQ(n, 6);
    EXPECT_STREQ(out,
                 "\xE9\x80??"
                 "?");
    EXPECT_TRUE(usedDefault);

    const char star = '*';
    // A default character given by the caller replaces '?', so the two unmappable characters come
    // out as '*'.
    n = WideCharToMultiByte(CP_1252, 0, mixed, -1, out, sizeof out, &star, &usedDefault);
    ASSERT_EQ(n, 6);
    EXPECT_STREQ(out, "\xE9\x80**?");

    n = WideCharToMultiByte(CP_ACP, 0, u"plain?", -1, out, sizeof out, nullptr, &usedDefault);
    EXPECT_EQ(n, 7);
    // Pure ASCII needs no substitution, so usedDefault is set back to false.
    EXPECT_FALSE(usedDefault);

    n = WideCharToMultiByte(CP_UTF8, 0, mixed, -1, out, sizeof out, nullptr, nullptr);
    // Bytes per character: 2 for e-acute, 3 for the euro sign, 3 for the CJK character, 4 for the
    // pair, 1 for '?', and 1 for the terminator.
    ASSERT_EQ(n, 2 + 3 + 3 + 4 + 1 + 1);
    EXPECT_STREQ(out, "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x8E\xB5?");
    // A null buffer with size 0 only measures, and must report the same count as the real
    // conversion.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, mixed, -1, nullptr, 0, nullptr, nullptr), n);
}

TEST(TextWideCharToMultiByte, TooSmallBufferKeepsWholeCharacters) {
    char out[8];
    std::fill(std::begin(out), std::end(out), '#');
    // "e-acute euro": 2 + 3 bytes; 5 bytes of room leave only the first character.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9\u20AC", -1, out, 5, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The failed call still writes the whole characters that fit and a terminator; out[5] lies
    // outside the five bytes offered and stays '#'.
    EXPECT_STREQ(out, "\xC3\xA9");
    EXPECT_EQ(out[5], '#');

    // A single-byte code page cuts the same way: four bytes hold "abc" and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcdef", -1, out, 4, nullptr, nullptr), 0);
    EXPECT_STREQ(out, "abc");
}

// Copy and Append take the buffer size in units, always keep room for the terminator, and return
// the units written: 5 units take "abcd" of "abcdefg", and buffer[5] outside them stays '#'.
TEST(TextWideHelpers, CopyAndAppendNeverOverflow) {
    WCHAR buffer[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(text::Copy(buffer, 5, u"abcdefg"), 4u);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(buffer[5], u'#');
    // A null source copies nothing but still terminates, so buffer[0] becomes 0.
    EXPECT_EQ(text::Copy(buffer, 5, static_cast<const WCHAR*>(nullptr)), 0u);
    EXPECT_EQ(buffer[0], 0);

    text::Copy(buffer, 5, u"ab");
    // "ab" in 5 units leaves room for two more, so only "cd" is appended and 2 is returned; once
    // the buffer is full, Append adds 0.
    EXPECT_EQ(text::Append(buffer, 5, u"cdef"), 2u);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(text::Append(buffer, 5, u"x"), 0u);
    EXPECT_EQ(std::u16string(buffer), u"abcd");

    // An unterminated buffer is cut, not read past.
    WCHAR full[3] = {u'x', u'y', u'z'};
    EXPECT_EQ(text::Append(full, 3, u"q"), 0u);
    // With no terminator within its 3 units, the buffer counts as full and is cut to "xy" so that
    // a terminator fits.
    EXPECT_EQ(std::u16string(full), u"xy");
}

// Folding covers ASCII and Latin-1 letters, so accented capitals match their lowercase forms. The
// multiplication and division signs also differ by 0x20 but are not folded. Ordering follows the
// folded units, and a prefix sorts first.
TEST(TextWideHelpers, CompareNoCaseFoldsAsciiAndLatin1) {
    EXPECT_EQ(text::CompareNoCase(u"Music.MP3", u"music.mp3"), 0);
    EXPECT_EQ(text::CompareNoCase(u"\u00C9T\u00C9", u"\u00E9t\u00E9"), 0);
    EXPECT_NE(text::CompareNoCase(u"\u00D7", u"\u00F7"), 0);  // signs, not letters
    EXPECT_LT(text::CompareNoCase(u"abc", u"ABD"), 0);
    EXPECT_LT(text::CompareNoCase(u"ab", u"AB c"), 0);
    EXPECT_GT(text::CompareNoCase(u"b", u"A"), 0);
}

TEST(TextWideHelpers, FormatAndParseIntegers) {
    EXPECT_EQ(text::FormatInt(0), u"0");
    EXPECT_EQ(text::FormatInt(-42), u"-42");
    // LLONG_MIN has no positive counterpart in long long, so formatting it must not negate the
    // value first.
    EXPECT_EQ(text::FormatInt(LLONG_MIN), u"-9223372036854775808");
    struct {
        std::u16string_view input;
        long long value;
    } cases[] = {
        {u"123abc", 123},
        {u"  -17", -17},
        {u"+5", 5},
        {u"x12", 0},
        {u"", 0},
        {u"-", 0},
        {u"\t\n9", 9},
        {u"99999999999999999999", LLONG_MAX},
        {u"-9223372036854775808", LLONG_MIN},
        {u"-99999999999999999999", LLONG_MIN},
    };
    // ParseIntPrefix skips leading whitespace, takes an optional sign and the digits that follow,
    // returns 0 when there are none, and clamps overflow to LLONG_MAX or LLONG_MIN.
    for (const auto& c : cases) {
        EXPECT_EQ(text::ParseIntPrefix(c.input), c.value) << text::Utf16ToUtf8(c.input);
    }
    // Wide maps each of these ASCII bytes to the code unit of the same value.
    EXPECT_EQ(text::Wide("a\x7F"), u"a\u007F");
}

}  // namespace
