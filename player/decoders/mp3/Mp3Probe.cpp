/*
 * Decides from the first MP3_PROBE_BYTES bytes whether a file holds MP3: an ID3v2 tag mark, a RIFF
 * file of type RMP3 or a WAVE whose fmt chunk names an MPEG format, or else two frame headers of
 * one stream where the first frame's length says the next should start. IsMp3File reads the bytes
 * and LooksLikeMp3 judges them.
 */
#include "decoders/mp3/Mp3Probe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decoders/common/FileSource.h"
#include "decoders/mp3/MpegFrameHeader.h"

namespace {

constexpr unsigned kWaveFormatMpeg = 0x50;
constexpr unsigned kWaveFormatMpegLayer3 = 0x55;

bool IsRiffMp3(const std::uint8_t* b, DWORD n) {
    if (n >= 12 && std::memcmp(b + 8, "RMP3", 4) == 0) return true;
    if (n < 12 || std::memcmp(b + 8, "WAVE", 4) != 0) return false;
    if (n < 16 || std::memcmp(b + 12, "fmt ", 4) != 0) return false;
    if (n < 22) return false;
    // The format tag is the little-endian first field of the fmt chunk body, at byte 20.
    const unsigned formatTag = b[20] | (b[21] << 8);
    return formatTag == kWaveFormatMpeg || formatTag == kWaveFormatMpegLayer3;
}

bool HasTwoFrames(const std::uint8_t* b, DWORD n) {
    for (DWORD i = 0; i + 4 < n; ++i) {
        // Every header starts with a byte of sync bits: on to the next one (most files that are
        // not MP3 have few).
        const void* sync = std::memchr(b + i, 0xFF, n - 4 - i);
        if (sync == nullptr) return false;
        i = static_cast<DWORD>(static_cast<const std::uint8_t*>(sync) - b);
        MpegFrameHeader first, second;
        if (!ParseFrameHeader(ReadHeaderWord(b + i), first)) continue;
        const DWORD next = i + static_cast<DWORD>(first.frameLength);
        // The second header needs four bytes inside the buffer; when it falls outside, the search
        // goes on past this sync byte.
        if (next + 4 >= n) continue;
        if (ParseFrameHeader(ReadHeaderWord(b + next), second) && SameStream(first, second)) return true;
    }
    return false;
}

}  // namespace

bool IsMp3File(LPCWSTR path) {
    std::uint8_t bytes[MP3_PROBE_BYTES];
    DWORD n = 0;
    {
        FileSource file;
        if (!file.Open(path) || !file.Read(bytes, MP3_PROBE_BYTES, &n)) return false;
    }
    return LooksLikeMp3(bytes, n);
}

bool LooksLikeMp3(const std::uint8_t* bytes, std::size_t size) {
    const DWORD n = static_cast<DWORD>(std::min(size, MP3_PROBE_BYTES));
    if (n < 4) return false;
    if (std::memcmp(bytes, "ID3", 3) == 0) return true;
    if (std::memcmp(bytes, "RIFF", 4) == 0) return IsRiffMp3(bytes, n);
    return HasTwoFrames(bytes, n);
}
