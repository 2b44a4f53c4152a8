// The Vorbis comments the player shows, as fixed UTF-16 fields.
#pragma once

#include "platform/types.h"

constexpr int OGG_COMMENT_UNITS = 256;  // 255 units and the terminator, as TrackInfo's texts

struct OggComments {
    WCHAR date[OGG_COMMENT_UNITS];
    WCHAR trackNumber[OGG_COMMENT_UNITS];
    WCHAR title[OGG_COMMENT_UNITS];
    WCHAR artist[OGG_COMMENT_UNITS];
    WCHAR album[OGG_COMMENT_UNITS];
    WCHAR genre[OGG_COMMENT_UNITS];
    WCHAR comment[OGG_COMMENT_UNITS];
};

// Fills the record from "NAME=value" strings in list order. Names are matched without regard to
// case (encoders commonly write "title="); the value is what follows the first '=', converted
// from UTF-8 and cut to 255 units; a later comment of the same name wins; unknown names are
// skipped. The record is zeroed first. Null entries are skipped.
void MapVorbisComments(const char* const* comments, int count, OggComments& out);
