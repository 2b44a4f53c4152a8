// Where each Ogg page with a granule position starts, found by one pass over the file through
// libogg's page framer (which checks each page's CRC and skips what does not frame).
//
// The Ogg decoder seeks by this index rather than through Tremor's page bisection: that
// bisection can feed the stream a page record whose bytes were replaced by a later read, and a
// damaged file then crashes it inside libogg. A byte seek to a page found here never does that.
#pragma once

#include <cstdint>
#include <vector>

struct OggPageMark {
    std::int64_t offset;   // of the page's first byte in the file
    std::int64_t granule;  // the page's granule position (never -1 here)
    std::uint32_t serial;  // of the logical stream the page belongs to
};

// Reads the whole file behind fd with pread, so the descriptor's position (and any stdio stream
// on it) is left alone. Pages without a granule position are left out. An unreadable file gives
// the pages found before the failure.
std::vector<OggPageMark> IndexOggPages(int fd);

// The page to seek to for target (a granule position inside one logical stream): the page of
// serial, within [begin, end), with the highest granule below target. Decoding from its start
// reaches its granule within one page. With no such page: offset begin and granule -1.
OggPageMark FindSeekPage(const std::vector<OggPageMark>& pages, std::uint32_t serial, std::int64_t begin,
                         std::int64_t end, std::int64_t target);
