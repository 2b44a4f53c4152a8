/*
 * Reads the final 128 bytes of a file. If they begin with "TAG", it fills the record with the
 * genre byte, the four-digit year, and four 30-byte texts converted from the code page. Otherwise
 * the record stays as ClearTrackInfo left it.
 */
#include "decoders/mp3/Id3v1.h"

#include <cstdlib>
#include <cstring>

#include "decoders/common/FileSource.h"
#include "platform/text.h"

namespace {

constexpr DWORD kTagSize = 128;
constexpr int kTextBytes = 30;
constexpr int kYearOffset = 93;
constexpr int kYearBytes = 4;
constexpr int kGenreOffset = 127;

void ClearTrackInfo(TrackInfo& info) {
    std::memset(&info, 0, sizeof info);
    info.year = 0;
    // After the zeroing, genre -1 marks "no genre".
    info.genre = -1;
}

// Into a field of the record: 30 bytes of the code page, at most 30 characters whatever its size.
template <std::size_t N>
void ConvertField(const std::uint8_t* tag, int offset, WCHAR (&field)[N]) {
    static_assert(N >= TRACK_FIELD_UNITS);
    char text[kTextBytes + 1] = {};
    std::memcpy(text, tag + offset, kTextBytes);
    // Trailing spaces become terminators, so "Abc" padded with 27 spaces converts as "Abc".
    for (int i = kTextBytes - 1; i >= 0 && text[i] == ' '; --i) text[i] = '\0';
    // text always ends in a NUL because it holds 31 zeroed bytes, so the length -1 stops there.
    MultiByteToWideChar(CP_ACP, 0, text, -1, field, TRACK_FIELD_UNITS);
    field[TRACK_FIELD_UNITS - 1] = 0;
}

}  // namespace

bool ReadId3v1(LPCWSTR path, TrackInfo& info) {
    ClearTrackInfo(info);
    std::uint8_t tag[kTagSize];
    DWORD got = 0;
    {
        FileSource file;
        if (!file.Open(path)) return false;
        const std::int64_t size = file.Size();
        if (size < static_cast<std::int64_t>(kTagSize)) return false;
        const std::int64_t at = size - kTagSize;
        if (file.Seek(at, FILE_BEGIN) != at || !file.Read(tag, kTagSize, &got) || got < kTagSize)
            return false;
    }
    if (std::memcmp(tag, "TAG", 3) != 0) return false;

    info.genre = tag[kGenreOffset];
    char year[kYearBytes + 1] = {};
    std::memcpy(year, tag + kYearOffset, kYearBytes);
    // atoi stops at the first non-digit, so a blank year gives 0.
    info.year = std::atoi(year);
    ConvertField(tag, 3, info.title);
    ConvertField(tag, 33, info.artist);
    ConvertField(tag, 63, info.album);
    ConvertField(tag, 97, info.comment);
    return true;
}
