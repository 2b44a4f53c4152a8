// ID3v2 tags (versions 2.2, 2.3 and 2.4) at the start of an MP3 file: the text fields the
// player's TrackInfo holds. Most MP3 files carry only this tag, so it is read beside ID3v1 and
// wins over it field by field.
//
// What is read: title, artist, album, year, genre and comment, in any of the four text
// encodings; unsynchronisation (of the whole tag or of a frame), extended headers and grouping
// bytes are undone or skipped; compressed or encrypted frames are skipped. A tag never makes
// the reader look outside itself or the file, whatever its sizes claim.
//
// Threads: all functions are reentrant; the file is read through a reader of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "decoders/common/TrackTitle.h"
#include "decoders/mp3/Id3v1.h"

// What one tag held. An empty text, or a has* flag false, means the tag has no such field.
struct Id3v2Fields {
    std::u16string title;
    std::u16string artist;
    std::u16string album;
    std::u16string comment;
    bool hasYear = false;
    std::int32_t year = 0;
    bool hasGenre = false;
    std::int32_t genre = -1;  // 0..255; 255 for a genre named in words the ID3v1 list lacks
};

// The bytes of a tag after its 10-byte header, read at offsets from there. Read fails when
// not all n bytes are there; Size is how far the tag may be read.
class Id3v2Body {
public:
    virtual ~Id3v2Body() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) = 0;
};

// Parses a tag from its 10-byte header and its body. False for a header that is no ID3v2.2,
// 2.3 or 2.4 tag (or a 2.2 tag marked compressed), with fields untouched; true otherwise, even
// when no frame was usable.
bool ParseId3v2(const std::uint8_t (&header)[10], Id3v2Body& body, Id3v2Fields& fields);

// Reads the tag at the start of the file (device path). False for a missing or unreadable
// file or no tag there.
bool ReadId3v2(LPCWSTR path, Id3v2Fields& fields);

// Puts the fields the tag has over the record; texts are cut to the record's 30 units without
// splitting a surrogate pair.
void MergeId3v2(const Id3v2Fields& fields, TrackInfo& info);

// ReadId3v1 and then the ID3v2 fields over it. True if either tag was found; the record is
// cleared first as ReadId3v1 clears it.
bool ReadMp3Tags(LPCWSTR path, TrackInfo& info);

// Text decoding, exposed for the tests. DecodeId3v2Text reads one string of the given encoding
// (0 Latin-1, 1 UTF-16 with byte-order mark, 2 UTF-16BE, 3 UTF-8) from bytes up to its
// terminator or the end; used is the bytes taken, terminator included. Lone surrogates and
// malformed UTF-8 become U+FFFD.
std::u16string DecodeId3v2Text(std::uint8_t encoding, const std::uint8_t* bytes, std::size_t n,
                               std::size_t* used);
// The genre number of a TCON/TCO text: "(13)", "(13)Pop", "13", or a name from the ID3v1 list
// ("Pop"); 255 for other words; -1 for an empty text.
std::int32_t ParseId3v2Genre(std::u16string_view text);
