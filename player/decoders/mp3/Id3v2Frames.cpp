// The frames of an ID3v2 tag: the walk over them (three header layouts, flags, sizes that lie)
// and the few frames the player shows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "decoders/mp3/Id3v2.h"
#include "platform/text.h"

namespace {

constexpr std::uint8_t kTagUnsync = 0x80;
constexpr std::uint8_t kTagExtendedHeader = 0x40;
constexpr std::uint8_t kV22Compression = 0x40;

// v2.3 frame flags (second byte).
constexpr std::uint8_t kV23Compression = 0x80;
constexpr std::uint8_t kV23Encryption = 0x40;
constexpr std::uint8_t kV23Grouping = 0x20;
// v2.4 frame flags (second byte).
constexpr std::uint8_t kV24Grouping = 0x40;
constexpr std::uint8_t kV24Compression = 0x08;
constexpr std::uint8_t kV24Encryption = 0x04;
constexpr std::uint8_t kV24Unsync = 0x02;
constexpr std::uint8_t kV24DataLength = 0x01;

// Enough of a text frame for 30 units of any encoding, a comment's description and language
// included; the rest of a longer frame is never read.
constexpr std::size_t kFrameBytesRead = 8192;
// A tag unsynchronised as a whole is undone in memory, at most this much of it.
constexpr std::uint64_t kUnsyncTagBytes = 1u << 20;

enum class Field { None, Title, Artist, Album, Year, ReleaseYear, Genre, Comment };

struct FrameName {
    const char* id;
    Field field;
};
constexpr FrameName kV22Names[] = {{"TT2", Field::Title}, {"TP1", Field::Artist}, {"TAL", Field::Album},
                                   {"TYE", Field::Year},  {"TCO", Field::Genre},  {"COM", Field::Comment}};
// 2.3 and 2.4 share one list: writers put 2.3's year frames in 2.4 tags and the other way round.
constexpr FrameName kV23Names[] = {
    {"TIT2", Field::Title}, {"TPE1", Field::Artist},      {"TALB", Field::Album}, {"TYER", Field::Year},
    {"TDRC", Field::Year},  {"TDRL", Field::ReleaseYear}, {"TCON", Field::Genre}, {"COMM", Field::Comment}};

Field FieldOf(const std::uint8_t* id, int idBytes) {
    if (idBytes == 3) {
        for (const FrameName& n : kV22Names) {
            if (std::memcmp(id, n.id, 3) == 0) return n.field;
        }
    } else {
        for (const FrameName& n : kV23Names) {
            if (std::memcmp(id, n.id, 4) == 0) return n.field;
        }
    }
    return Field::None;
}

bool IsFrameId(const std::uint8_t* id, int idBytes) {
    for (int i = 0; i < idBytes; ++i) {
        const bool ok = (id[i] >= 'A' && id[i] <= 'Z') || (id[i] >= '0' && id[i] <= '9');
        if (!ok) return false;
    }
    return true;
}

std::uint32_t Be(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

std::uint32_t Syncsafe(const std::uint8_t* p) {
    return std::uint32_t(p[0] & 0x7F) << 21 | std::uint32_t(p[1] & 0x7F) << 14 |
           std::uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

// Every 0xFF 0x00 becomes 0xFF.
std::vector<std::uint8_t> Resynchronise(const std::uint8_t* p, std::size_t n) {
    std::vector<std::uint8_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(p[i]);
        if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
    }
    return out;
}

class MemoryBody final : public Id3v2Body {
public:
    explicit MemoryBody(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        std::memcpy(out, bytes_.data() + offset, n);
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Where a frame that ends at pos could be followed: the end of the tag, padding or another
// frame header.
bool PlausibleNext(Id3v2Body& body, std::uint64_t pos) {
    if (pos == body.Size()) return true;
    std::uint8_t id[4];
    if (pos > body.Size() || !body.Read(pos, id, 1)) return false;
    if (id[0] == 0) return true;
    return body.Read(pos, id, 4) && IsFrameId(id, 4);
}

struct Walk {
    Id3v2Fields& fields;
    bool unsyncTag;
    bool commentHasDescription = false;
    bool yearFromRelease = false;
};

void TakeText(Field field, const std::uint8_t* p, std::size_t n, Walk& walk) {
    Id3v2Fields& fields = walk.fields;
    if (n < 1) return;
    const std::uint8_t encoding = p[0];
    if (encoding > 3) return;
    std::size_t used = 0;
    if (field == Field::Comment) {
        // Encoding, language, a short description, then the text. A comment with an empty
        // description is the one the tag's user wrote; others are kept only until it appears.
        if (n < 4) return;
        const std::u16string description = DecodeId3v2Text(encoding, p + 4, n - 4, &used);
        const std::size_t at = 4 + used;
        if (at > n) return;
        std::u16string text = DecodeId3v2Text(encoding, p + at, n - at, &used);
        if (text.empty()) return;
        if (fields.comment.empty() || (walk.commentHasDescription && description.empty())) {
            fields.comment = std::move(text);
            walk.commentHasDescription = !description.empty();
        }
        return;
    }
    // Of several values (2.4 separates them by terminators) the first is shown.
    std::u16string text = DecodeId3v2Text(encoding, p + 1, n - 1, &used);
    if (text.empty()) return;
    switch (field) {
        case Field::Title:
            fields.title = std::move(text);
            break;
        case Field::Artist:
            fields.artist = std::move(text);
            break;
        case Field::Album:
            fields.album = std::move(text);
            break;
        case Field::ReleaseYear:
            // The release date stands in only where the tag has no recording year.
            if (walk.yearFromRelease || !fields.hasYear) {
                fields.hasYear = true;
                fields.year = static_cast<std::int32_t>(text::ParseIntPrefix(text));
                walk.yearFromRelease = true;
            }
            break;
        case Field::Year:
            walk.yearFromRelease = false;
            fields.hasYear = true;
            fields.year = static_cast<std::int32_t>(text::ParseIntPrefix(text));
            break;
        case Field::Genre:
            fields.hasGenre = true;
            fields.genre = ParseId3v2Genre(text);
            break;
        default:
            break;
    }
}

struct Layout {
    int major;
    int idBytes;
    int headerBytes;
};

// Reads the frame whose header starts at pos; returns the position after it, or 0 to stop.
std::uint64_t ReadFrame(Id3v2Body& body, const Layout& layout, std::uint64_t pos, Walk& walk) {
    std::uint8_t h[10];
    if (!body.Read(pos, h, static_cast<std::size_t>(layout.headerBytes))) return 0;
    if (h[0] == 0 || !IsFrameId(h, layout.idBytes)) return 0;  // padding, or not a frame
    const std::uint64_t start = pos + static_cast<std::uint64_t>(layout.headerBytes);
    std::uint64_t size;
    std::uint8_t flags = 0;
    if (layout.major == 2) {
        size = Be(h + 3, 3);
    } else if (layout.major == 3) {
        size = Be(h + 4, 4);
        flags = h[9];
    } else {
        size = Syncsafe(h + 4);
        flags = h[9];
        // Some writers put a plain number here: take it when only it leads to a next frame.
        const std::uint64_t plain = Be(h + 4, 4);
        if (plain != size && ((h[4] | h[5] | h[6] | h[7]) & 0x80 || !PlausibleNext(body, start + size)) &&
            PlausibleNext(body, start + plain)) {
            size = plain;
        }
    }
    const std::uint64_t left = body.Size() - std::min(body.Size(), start);
    // A frame that claims more than the tag holds is read as far as the tag goes, and ends it.
    const std::uint64_t next = size <= left ? start + size : 0;
    size = std::min(size, left);

    const Field field = FieldOf(h, layout.idBytes);
    if (field == Field::None) return next;
    std::uint64_t skip = 0;
    bool unsync = false;
    if (layout.major == 3) {
        if (flags & (kV23Compression | kV23Encryption)) return next;
        if (flags & kV23Grouping) skip += 1;
    } else if (layout.major == 4) {
        if (flags & (kV24Compression | kV24Encryption)) return next;
        if (flags & kV24Grouping) skip += 1;
        if (flags & kV24DataLength) skip += 4;
        unsync = (flags & kV24Unsync) || walk.unsyncTag;
    }
    if (skip >= size) return next;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size - skip, kFrameBytesRead));
    std::vector<std::uint8_t> data(n);
    if (!body.Read(start + skip, data.data(), n)) return next;
    if (unsync) data = Resynchronise(data.data(), data.size());
    TakeText(field, data.data(), data.size(), walk);
    return next;
}

}  // namespace

bool ParseId3v2(const std::uint8_t (&header)[10], Id3v2Body& tagBody, Id3v2Fields& fields) {
    if (std::memcmp(header, "ID3", 3) != 0) return false;
    const int major = header[3];
    const std::uint8_t flags = header[5];
    if (major < 2 || major > 4 || header[4] == 0xFF) return false;
    if (major == 2 && (flags & kV22Compression)) return false;  // no scheme was ever defined

    Id3v2Body* body = &tagBody;
    MemoryBody resynchronised({});
    if ((flags & kTagUnsync) && major < 4) {
        // Before 2.4 the whole tag, headers included, was unsynchronised as one.
        const std::size_t n = static_cast<std::size_t>(std::min(tagBody.Size(), kUnsyncTagBytes));
        std::vector<std::uint8_t> raw(n);
        if (!tagBody.Read(0, raw.data(), n)) return true;
        resynchronised = MemoryBody(Resynchronise(raw.data(), raw.size()));
        body = &resynchronised;
    }

    std::uint64_t pos = 0;
    if ((flags & kTagExtendedHeader) && major >= 3) {
        std::uint8_t size[4];
        if (!body->Read(0, size, 4)) return true;
        // 2.3 counts the bytes after the size field; 2.4 the whole header, in syncsafe form.
        pos = major == 3 ? 4 + std::uint64_t{Be(size, 4)} : Syncsafe(size);
    }
    const Layout layout{major, major == 2 ? 3 : 4, major == 2 ? 6 : 10};
    Walk walk{fields, major == 4 && (flags & kTagUnsync) != 0};
    for (;;) {
        if (pos + static_cast<std::uint64_t>(layout.headerBytes) > body->Size()) break;
        const std::uint64_t next = ReadFrame(*body, layout, pos, walk);
        if (next <= pos) break;
        pos = next;
    }
    return true;
}
