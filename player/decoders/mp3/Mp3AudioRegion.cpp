/*
 * Finds the byte range of MP3 audio by checking the last 128 bytes for an ID3v1 "TAG" and the
 * first ten for an ID3v2 header, all under the file's guard; the ID3v1 end is found first, so an
 * ID3v2 size reaching past it is rejected.
 */
#include "decoders/mp3/Mp3AudioRegion.h"

#include <cstring>

namespace {

constexpr std::int64_t kId3v1Size = 128;
constexpr std::int64_t kId3v2HeaderSize = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;

bool ReadAt(FileSource& file, std::int64_t offset, std::uint8_t* buffer, DWORD count) {
    DWORD got = 0;
    return file.Seek(offset, FILE_BEGIN) == offset && file.Read(buffer, count, &got) && got == count;
}

}  // namespace

std::int64_t Id3v2TagSize(const std::uint8_t* b, std::size_t n) {
    if (n < kId3v2HeaderSize || std::memcmp(b, "ID3", 3) != 0) return 0;
    if (b[3] == 0xFF || b[4] == 0xFF) return 0;
    if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return 0;  // the size is four 7-bit ("syncsafe") bytes
    // Syncsafe bytes 00 00 02 01 give 2<<7|1 = 257, so the tag spans 267 bytes, or 277 with the
    // footer flag.
    const std::int64_t body = (std::int64_t{b[6]} << 21) | (b[7] << 14) | (b[8] << 7) | b[9];
    return kId3v2HeaderSize + body + ((b[5] & kId3v2FooterFlag) ? kId3v2HeaderSize : 0);
}

Mp3AudioRegion FindMp3AudioRegion(FileSource& file) {
    LockHold hold(file.Guard());
    const std::int64_t fileSize = file.Size();
    std::int64_t start = 0;
    std::int64_t end = fileSize;

    std::uint8_t tail[kId3v1Size];
    if (fileSize >= kId3v1Size && ReadAt(file, fileSize - kId3v1Size, tail, kId3v1Size) &&
        std::memcmp(tail, "TAG", 3) == 0) {
        end = fileSize - kId3v1Size;
    }
    std::uint8_t head[kId3v2HeaderSize];
    if (fileSize >= kId3v2HeaderSize && ReadAt(file, 0, head, kId3v2HeaderSize)) {
        const std::int64_t tagSize = Id3v2TagSize(head, kId3v2HeaderSize);
        // A tag size equal to end is accepted and leaves a region of size 0.
        if (tagSize <= end) start = tagSize;
    }
    return {start, end - start};
}
