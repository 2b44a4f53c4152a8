/*
 * Feeds the sniffed head to libogg's framer in steps until it yields a whole page, then takes the
 * first packet of that page's stream and matches it against the Vorbis, Opus and FLAC
 * identification headers.
 */
#include "engine/OggCodecProbe.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace {

// The length check comes first, so memcmp never reads past a packet shorter than the magic.
bool StartsWith(const ogg_packet& packet, const char* magic, std::size_t n) {
    return packet.bytes >= static_cast<long>(n) && std::memcmp(packet.packet, magic, n) == 0;
}

}  // namespace

OggCodec ProbeOggCodec(const SniffHead& head) {
    if (head.bytes.empty()) return OggCodec::NotOgg;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    OggCodec codec = OggCodec::NotOgg;
    // Fed a step at a time, as a file is read: the first page usually starts the head, and the
    // framer finds the same first page however the bytes arrive.
    constexpr std::size_t kStep = 4096;
    ogg_page page;
    int found = 0;
    for (std::size_t fed = 0; found != 1 && fed < head.bytes.size();) {
        const std::size_t n = std::min(kStep, head.bytes.size() - fed);
        char* into = ogg_sync_buffer(&sync, static_cast<long>(n));
        if (into == nullptr) break;
        std::memcpy(into, head.bytes.data() + fed, n);
        ogg_sync_wrote(&sync, static_cast<long>(n));
        fed += n;
        // A negative result means the framer skipped bytes that were not a page, so the search
        // goes on in what is already buffered; 0 means it needs more bytes, and the outer loop
        // feeds the next step.
        while ((found = ogg_sync_pageout(&sync, &page)) < 0) {
        }
    }
    // From here the answer is at least Other: a page that does not begin a stream, or whose first
    // packet cannot be taken out, stays Other.
    if (found == 1) {
        codec = OggCodec::Other;
        ogg_stream_state stream;
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        ogg_packet packet;
        if (ogg_page_bos(&page) && ogg_stream_pagein(&stream, &page) == 0 &&
            ogg_stream_packetout(&stream, &packet) == 1) {
            if (StartsWith(packet, "\x01vorbis", 7)) {
                codec = OggCodec::Vorbis;
            } else if (StartsWith(packet, "OpusHead", 8)) {
                codec = OggCodec::Opus;
            } else if (StartsWith(packet,
                                  "\x7F"
                                  "FLAC",
                                  5)) {
                codec = OggCodec::Flac;
            }
        }
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return codec;
}
