// The text of ID3v2 frames: four encodings into UTF-16, and the cut into a TrackInfo field.
#include <string_view>

#include "decoders/mp3/Id3v2.h"
#include "platform/text.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Pairs stay; a surrogate without its partner cannot be shown and becomes U+FFFD.
std::u16string MendSurrogates(std::u16string s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1])) {
            ++i;
        } else if (IsHigh(s[i]) || IsLow(s[i])) {
            s[i] = kReplacement;
        }
    }
    return s;
}

std::u16string DecodeUtf16(const std::uint8_t* p, std::size_t n, bool bigEndian, std::size_t* used) {
    std::u16string out;
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const char16_t u = bigEndian ? static_cast<char16_t>(p[i] << 8 | p[i + 1])
                                     : static_cast<char16_t>(p[i + 1] << 8 | p[i]);
        if (u == 0) {
            *used = i + 2;
            return MendSurrogates(std::move(out));
        }
        out.push_back(u);
    }
    *used = n;  // no terminator: the text runs to the end (an odd last byte is dropped)
    return MendSurrogates(std::move(out));
}

}  // namespace

std::u16string DecodeId3v2Text(std::uint8_t encoding, const std::uint8_t* bytes, std::size_t n,
                               std::size_t* used) {
    std::size_t ignored = 0;
    if (used == nullptr) used = &ignored;
    *used = 0;
    switch (encoding) {
        case 0:
        case 3: {
            std::size_t end = 0;
            while (end < n && bytes[end] != 0) ++end;
            *used = end < n ? end + 1 : n;
            if (encoding == 3) {
                return text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), end));
            }
            std::u16string out(end, u'\0');
            for (std::size_t i = 0; i < end; ++i) out[i] = bytes[i];  // Latin-1 is the first 256 units
            return out;
        }
        case 1: {
            // The byte-order mark comes first; writers that leave it out write little-endian.
            if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
                std::u16string s = DecodeUtf16(bytes + 2, n - 2, true, used);
                *used += 2;
                return s;
            }
            if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
                std::u16string s = DecodeUtf16(bytes + 2, n - 2, false, used);
                *used += 2;
                return s;
            }
            return DecodeUtf16(bytes, n, false, used);
        }
        case 2:
            return DecodeUtf16(bytes, n, true, used);
        default:
            *used = n;
            return {};
    }
}
