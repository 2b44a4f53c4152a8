// The engine's public values: source kinds, the format record, the two messages it posts to its
// notify window and why an open failed. The play state it reports is the one the view shows
// (skin/PlayState.h).
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "skin/PlayState.h"

enum class SourceKind : std::int32_t {
    None = 0,
    Mp3File = 1,
    OggFile = 2,
    WaveFile = 3,
    FlacFile = 4,
    OpusFile = 5
};

// Posted (never sent) to the notify window. STATE: wParam = the new PlayState, lParam 0.
// LEVELS: wParam, lParam = left and right output level 0..100; by the playback thread before each
// block it writes, and once 0, 0 at the end of a run, before the final STATE.
constexpr UINT ENGINE_MSG_STATE = 0x2B11;
constexpr UINT ENGINE_MSG_LEVELS = 0x2B12;

struct FormatInfo {
    std::uint32_t version;     // MPEG version 1, 2, 3 (2.5); 0 for the other kinds
    std::uint32_t layer;       // MPEG layer; 0 for the other kinds
    std::uint32_t channels;    // 1 or 2, of the output (after a down-mix)
    std::uint32_t sampleRate;  // Hz
    std::uint32_t bitrate;     // kbps
    std::uint32_t durationMs;  // as GetDuration
};

// Why Open refused a path.
enum class OpenError : std::int32_t {
    None = 0,
    NoSuchFile = 1,      // nothing there (or an empty or over-long path)
    NotRegularFile = 2,  // a folder, a device, a pipe
    Unreadable = 3,      // there, but it cannot be opened or read
    UnknownKind = 4,     // no kind claims it: not MP3, Ogg or RIFF WAVE
    Damaged = 5,         // a kind claims it, but it is damaged beyond playing
    Unsupported = 6,     // a kind claims it, in a format the player cannot play
};

struct OpenFailure {
    OpenError error = OpenError::None;
    SourceKind kind = SourceKind::None;  // Damaged, Unsupported: the kind that claimed the file
    std::int64_t offset = 0;             // Damaged: the byte offset where the kind gave up
};
