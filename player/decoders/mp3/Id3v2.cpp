// ID3v2 from a file: the tag's body read through a FileSource, and the fields put over ID3v1.
#include "decoders/mp3/Id3v2.h"

#include <algorithm>

#include "decoders/common/FileSource.h"

namespace {

constexpr std::int64_t kHeaderBytes = 10;

// The body as far as both the tag's own size and the file go.
class FileBody final : public Id3v2Body {
public:
    FileBody(FileSource& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        if (offset > size_ || n > size_ - offset) return false;
        const std::int64_t at = kHeaderBytes + static_cast<std::int64_t>(offset);
        DWORD got = 0;
        return file_.Seek(at, FILE_BEGIN) == at && file_.Read(out, static_cast<DWORD>(n), &got) && got == n;
    }

private:
    FileSource& file_;
    std::uint64_t size_;
};

}  // namespace

bool ReadId3v2(LPCWSTR path, Id3v2Fields& fields) {
    FileSource file;
    if (!file.Open(path)) return false;
    std::uint8_t header[kHeaderBytes];
    DWORD got = 0;
    if (!file.Read(header, kHeaderBytes, &got) || got != kHeaderBytes) return false;
    // The size is four 7-bit bytes; a header with a high bit set there is no tag.
    if ((header[6] | header[7] | header[8] | header[9]) & 0x80) return false;
    const std::uint64_t declared = std::uint64_t(header[6]) << 21 | std::uint64_t(header[7]) << 14 |
                                   std::uint64_t(header[8]) << 7 | header[9];
    const std::int64_t fileSize = file.Size();
    const std::uint64_t inFile =
        fileSize > kHeaderBytes ? static_cast<std::uint64_t>(fileSize - kHeaderBytes) : 0;
    FileBody body(file, std::min(declared, inFile));
    return ParseId3v2(header, body, fields);
}

void MergeId3v2(const Id3v2Fields& fields, TrackInfo& info) {
    if (!fields.title.empty()) CopyTrackField(fields.title, info.title);
    if (!fields.artist.empty()) CopyTrackField(fields.artist, info.artist);
    if (!fields.album.empty()) CopyTrackField(fields.album, info.album);
    if (!fields.comment.empty()) CopyTrackField(fields.comment, info.comment);
    if (fields.hasYear) info.year = fields.year;
    if (fields.hasGenre && fields.genre >= 0) info.genre = fields.genre;
}

bool ReadMp3Tags(LPCWSTR path, TrackInfo& info) {
    const bool v1 = ReadId3v1(path, info);
    Id3v2Fields fields;
    const bool v2 = ReadId3v2(path, fields);
    if (v2) MergeId3v2(fields, info);
    return v1 || v2;
}
