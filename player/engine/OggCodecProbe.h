// Which codec an Ogg file starts with, from the first packet of its first page: the engine's
// table hands Opus and FLAC in Ogg to their own kinds and leaves the rest to Ogg Vorbis.
//
// Threads: pure function, reentrant.
#pragma once

#include "engine/SniffHead.h"

enum class OggCodec { NotOgg, Vorbis, Opus, Flac, Other };

// Looks at the first whole page within the head, as Tremor takes the first page within its first
// 64 KiB; NotOgg when there is none, Other for a page that starts no stream or another codec.
OggCodec ProbeOggCodec(const SniffHead& head);
