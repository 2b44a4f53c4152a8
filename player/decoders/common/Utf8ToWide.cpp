/*
 * Decodes UTF-8 lead byte by lead byte, writing at most count - 1 units and then a terminator.
 */
#include "decoders/common/TrackInfo.h"

namespace {

bool IsContinuationSlot(unsigned char b) { return b != 0; }  // only the terminator cuts a sequence

}  // namespace

void Utf8ToWide(const char* src, WCHAR* dst, int count) {
    if (dst == nullptr || count < 1) return;
    int written = 0;
    const int limit = count - 1;
    // A null src converts as an empty string.
    const auto* s = reinterpret_cast<const unsigned char*>(src != nullptr ? src : "");
    while (s[0] != 0 && written < limit) {
        const unsigned char b0 = s[0];
        if (b0 < 0x80) {
            dst[written++] = b0;
            s += 1;
        } else if (b0 < 0xC0) {
            break;  // a continuation byte where a lead byte belongs
        } else if (b0 < 0xE0) {
            if (!IsContinuationSlot(s[1])) break;
            // Two bytes give 11 bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            dst[written++] = static_cast<WCHAR>(((b0 & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (b0 >= 0xF0 && b0 < 0xF8) {
            if (!IsContinuationSlot(s[1]) || !IsContinuationSlot(s[2]) || !IsContinuationSlot(s[3])) break;
            const char32_t cp = (char32_t{b0 & 0x07u} << 18) | ((s[1] & 0x3Fu) << 12) |
                                ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
            if (cp > 0x10FFFF) break;  // no UTF-16 form
            // Code points from 0x10000 take two units: F0 9F 8E B5 gives 0x1F3B5, written as D83C
            // DFB5.
            if (cp < 0x10000) {
                dst[written++] = static_cast<WCHAR>(cp);
            } else {
                // A pair that would not fit whole ends the conversion rather than leaving a lone
                // high surrogate.
                if (written + 2 > limit) break;
                dst[written++] = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
                dst[written++] = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            s += 4;
        } else {
            // Leads E0..EF and F8..FF both land here as 3-byte sequences, keeping the lead's low
            // four bits.
            if (!IsContinuationSlot(s[1]) || !IsContinuationSlot(s[2])) break;
            dst[written++] = static_cast<WCHAR>(((b0 & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        }
    }
    dst[written] = 0;
}
