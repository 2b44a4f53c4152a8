// The kinds the engine plays, in the order Open tries them: FLAC, MP3, Opus, Ogg Vorbis, RIFF WAVE.
//
// Threads: OpenSource runs on the engine caller's thread while no playback thread exists.
#pragma once

#include <memory>

#include "engine/PlaybackSource.h"

struct OpenedSource {
    std::unique_ptr<PlaybackSource> source;  // null when the open failed
    SourceKind kind = SourceKind::None;
    OpenFailure failure;  // why, when source is null
};

// Checks the path, reads the file's first bytes once and walks the table: each kind whose probe
// claims the file is opened, and the first that opens wins. When none does, the failure is that
// of the first kind that claimed the file, or UnknownKind when none claimed it.
OpenedSource OpenSource(LPCWSTR path);
