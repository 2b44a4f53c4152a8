/*
 * Matches each comment against a table of upper-case names and writes its value into the field
 * that the table names through a member pointer.
 */
#include "decoders/OggComments.h"

#include <cstring>

#include "decoders/common/TrackInfo.h"

namespace {

using Field = WCHAR (OggComments::*)[OGG_COMMENT_UNITS];

struct NamedField {
    const char* name;
    Field field;
};

// Each name includes its '=', so an entry such as TITLES= never matches TITLE=, and strchr below
// always finds an '='.
constexpr NamedField kFields[] = {
    {"DATE=", &OggComments::date},       {"TRACKNUMBER=", &OggComments::trackNumber},
    {"TITLE=", &OggComments::title},     {"ARTIST=", &OggComments::artist},
    {"ALBUM=", &OggComments::album},     {"GENRE=", &OggComments::genre},
    {"COMMENT=", &OggComments::comment},
};

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        char c = *text;
        // Only the text is folded, because the table's names are already upper case.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != *prefix) return false;  // also stops at the end of text
    }
    return true;
}

}  // namespace

void MapVorbisComments(const char* const* comments, int count, OggComments& out) {
    // Fields with no matching comment stay empty strings.
    std::memset(&out, 0, sizeof out);
    for (int i = 0; i < count; ++i) {
        const char* entry = comments[i];
        if (entry == nullptr) continue;
        for (const NamedField& f : kFields) {
            if (!StartsWithNoCase(entry, f.name)) continue;
            const char* value = std::strchr(entry, '=') + 1;
            Utf8ToWide(value, out.*(f.field), OGG_COMMENT_UNITS);
            break;
        }
    }
}
