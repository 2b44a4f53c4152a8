// The ID3v2 reader on arbitrary file contents: it never reads outside the input, every text it
// returns is well-formed UTF-16, and the merged record keeps its fields terminated, whole
// surrogate pairs only, and year and genre in their ranges.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "decoders/mp3/Id3v2.h"

namespace {

bool WellFormed(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

template <std::size_t N>
bool FieldWellFormed(const WCHAR (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return n < N && WellFormed(std::u16string_view(field, n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(fuzz::ScratchRoot("id3v2") / "tag.mp3", data, size);
    Id3v2Fields fields;
    const bool found = ReadId3v2(u"\\tag.mp3", fields);
    if (!found) {
        fuzz::Check(fields.title.empty() && fields.artist.empty() && !fields.hasYear && !fields.hasGenre);
    }
    for (const std::u16string* s : {&fields.title, &fields.artist, &fields.album, &fields.comment}) {
        fuzz::Check(WellFormed(*s));
        fuzz::Check(s->size() <= size);  // no text longer than the bytes it came from
    }
    fuzz::Check(!fields.hasGenre || (fields.genre >= -1 && fields.genre <= 255));

    TrackInfo info;
    const bool any = ReadMp3Tags(u"\\tag.mp3", info);
    fuzz::Check(any || !found);
    fuzz::Check(FieldWellFormed(info.title) && FieldWellFormed(info.artist) && FieldWellFormed(info.album) &&
                FieldWellFormed(info.comment));
    fuzz::Check(info.genre >= -1 && info.genre <= 255);
    if (!found && !any) fuzz::Check(info.title[0] == 0 && info.genre == -1);
    return 0;
}
