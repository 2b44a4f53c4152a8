/*
 * Turns an OpenFailure into a short phrase. The error picks the wording; for damaged or
 * unsupported files, the source kind names the format, and a damaged file also gets the offset
 * where decoding gave up.
 */
#include "engine/OpenFailureText.h"

namespace {

std::string KindName(SourceKind kind) {
    switch (kind) {
        case SourceKind::Mp3File:
            return "MP3";
        case SourceKind::OggFile:
            return "Ogg";
        case SourceKind::WaveFile:
            return "WAV";
        case SourceKind::FlacFile:
            return "FLAC";
        case SourceKind::OpusFile:
            return "Opus";
        case SourceKind::None:
            break;
    }
    // None, and any value not listed above, reads as "media".
    return "media";
}

}  // namespace

std::string DescribeOpenFailure(const OpenFailure& why) {
    switch (why.error) {
        case OpenError::None:
            return {};
        case OpenError::NoSuchFile:
            return "no such file";
        case OpenError::NotRegularFile:
            return "not a regular file";
        case OpenError::Unreadable:
            return "cannot be read";
        case OpenError::UnknownKind:
            return "not an MP3, Ogg Vorbis, Opus, FLAC or WAV file";
        case OpenError::Damaged:
            // For example, a damaged Ogg at offset 4096 reads "a damaged Ogg file, given up at
            // byte 4096".
            return "a damaged " + KindName(why.kind) + " file, given up at byte " +
                   std::to_string(why.offset);
        case OpenError::Unsupported:
            // "an MP3", "an Ogg", "an Opus", "a WAV", "a FLAC".
            return (why.kind == SourceKind::WaveFile || why.kind == SourceKind::FlacFile ? "a " : "an ") +
                   KindName(why.kind) + " file in a format the player cannot play";
    }
    // Reached only for an error value outside the listed cases.
    return "cannot be opened";
}
