#include "decoders/mp3/Mp3VbrHeader.h"

#include <cstring>

namespace {

constexpr std::uint32_t kXingFramesFlag = 0x1;
// VBRI always sits 32 bytes after the header, whatever the side information's size.
constexpr std::size_t kVbriOffset = 4 + 32;
constexpr std::size_t kVbriFramesOffset = 14;  // tag, version, delay, quality, bytes

std::uint32_t Be32(const std::uint8_t* p) { return ReadHeaderWord(p); }

// Layer III side information: 17 or 32 bytes for MPEG-1, 9 or 17 for the lower rates. LAME
// writes its tag right behind it even in a frame with a CRC, so the CRC is not counted.
std::size_t SideInfoSize(const MpegFrameHeader& h) {
    if (h.version == 1) return h.channels == 1 ? 17 : 32;
    return h.channels == 1 ? 9 : 17;
}

}  // namespace

std::uint32_t ReadVbrFrameCount(const std::uint8_t* frame, std::size_t n, const MpegFrameHeader& header) {
    if (header.layer == 3) {
        const std::size_t at = 4 + SideInfoSize(header);
        if (at + 12 <= n &&
            (std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0)) {
            const std::uint32_t flags = Be32(frame + at + 4);
            return (flags & kXingFramesFlag) ? Be32(frame + at + 8) : 0;
        }
    }
    if (kVbriOffset + kVbriFramesOffset + 4 <= n && std::memcmp(frame + kVbriOffset, "VBRI", 4) == 0) {
        return Be32(frame + kVbriOffset + kVbriFramesOffset);
    }
    return 0;
}
