// The genre of a TCON (TCO) frame as the ID3v1 genre number the TrackInfo stores.
#include <array>
#include <string_view>

#include "decoders/mp3/Id3v2.h"
#include "platform/text.h"

namespace {

// The ID3v1 list with the extensions every tagger knows (0..147).
constexpr std::array<std::string_view, 148> kGenres = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychedelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebop",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Afro-Punk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};

// Returned when the text is neither a number nor a name in the list; a tag holding the number 255
// gives the same value.
constexpr std::int32_t kUnknownGenre = 255;

// Only ASCII digits count, so other Unicode digits make Number fail.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number of one to three digits filling s, 0..255; -1 otherwise.
std::int32_t Number(std::u16string_view s) {
    // Longer than three characters fails even with leading zeros: "0013" gives -1, while "147"
    // builds n as 1, 14, 147; three digits cap n at 999, so it cannot overflow.
    if (s.empty() || s.size() > 3) return -1;
    std::int32_t n = 0;
    for (char16_t c : s) {
        if (!IsDigit(c)) return -1;
        n = n * 10 + (c - u'0');
    }
    return n <= 255 ? n : -1;
}

}  // namespace

// The checks run in order: a number in parentheses at the start, then the whole text as a number,
// then a case-insensitive name from kGenres; -1 comes only from empty text, kUnknownGenre when
// nothing matches, and numbers up to 255 are returned even past the list's last index 147.
std::int32_t ParseId3v2Genre(std::u16string_view s) {
    if (s.empty()) return -1;
    // "(13)" and "(13)Pop": the number in parentheses leads; "((" escapes a literal parenthesis.
    if (s.size() >= 3 && s[0] == u'(' && s[1] != u'(') {
        const std::size_t close = s.find(u')');
        if (close != std::u16string_view::npos) {
            // For "(13)Pop", close is 3 and the digits between are "13", so 13 results and the
            // trailing name is ignored; "()x" or "(abc)" gives -1 here and falls through to the
            // later checks.
            const std::int32_t n = Number(s.substr(1, close - 1));
            if (n >= 0) return n;
        }
    }
    if (const std::int32_t n = Number(s); n >= 0) return n;
    // Drops one parenthesis of the "((" escape so the text after it is compared as a name.
    if (s.size() >= 2 && s[0] == u'(' && s[1] == u'(') s.remove_prefix(1);
    for (std::size_t i = 0; i < kGenres.size(); ++i) {
        // The index in kGenres is the genre number, so "rock" matches entry 17; the first match in
        // list order wins.
        if (text::CompareNoCase(s, text::Wide(kGenres[i])) == 0) return static_cast<std::int32_t>(i);
    }
    return kUnknownGenre;
}
