#include "decoders/OggLinkSetups.h"
#include "decoders/common/HostRead.h"

#include <ogg/ogg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "decoders/VorbisSetupCheck.h"

namespace {

constexpr long SETUP_READ = 8192;

// Owns libogg's framer and packet assembler for one read.
class PacketReader {
public:
    explicit PacketReader(std::uint32_t serial) {
        ogg_sync_init(&sync_);
        ogg_stream_init(&stream_, static_cast<int>(serial));
    }
    ~PacketReader() {
        ogg_stream_clear(&stream_);
        ogg_sync_clear(&sync_);
    }
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;
    ogg_sync_state* sync() { return &sync_; }
    ogg_stream_state* stream() { return &stream_; }

private:
    ogg_sync_state sync_{};
    ogg_stream_state stream_{};
};

// The third packet of logical stream serial, from the pages that start in [begin, end). Empty
// when the pages run out first or the stream has a hole before it.
// At most count bytes at offset at: from head where it holds them, else read from fd.
ssize_t ReadAt(int fd, std::span<const std::uint8_t> head, char* into, long count, std::int64_t at) {
    if (at < static_cast<std::int64_t>(head.size())) {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(count),
                                             head.size() - static_cast<std::size_t>(at));
        std::memcpy(into, head.data() + at, n);
        return static_cast<ssize_t>(n);
    }
    return ReadHostAt(fd, into, static_cast<std::size_t>(count), at);
}

std::vector<std::uint8_t> ReadSetupPacket(int fd, std::span<const std::uint8_t> head, std::int64_t begin,
                                          std::int64_t end, std::uint32_t serial) {
    PacketReader reader(serial);
    std::int64_t readAt = begin;
    std::int64_t pageAt = begin;
    int packets = 0;
    for (;;) {
        ogg_packet packet;
        const int got = ogg_stream_packetout(reader.stream(), &packet);
        if (got < 0) return {};
        if (got > 0) {
            if (++packets == 3) return {packet.packet, packet.packet + packet.bytes};
            continue;
        }
        ogg_page page;
        const long step = ogg_sync_pageseek(reader.sync(), &page);
        if (step < 0) {
            pageAt -= step;
            continue;
        }
        if (step > 0) {
            if (pageAt >= end) return {};
            pageAt += step;
            if (static_cast<std::uint32_t>(ogg_page_serialno(&page)) == serial) {
                ogg_stream_pagein(reader.stream(), &page);
            }
            continue;
        }
        char* buffer = ogg_sync_buffer(reader.sync(), SETUP_READ);
        if (buffer == nullptr) return {};
        const ssize_t read = ReadAt(fd, head, buffer, SETUP_READ, readAt);
        if (read <= 0) return {};
        ogg_sync_wrote(reader.sync(), static_cast<long>(read));
        readAt += read;
    }
}

}  // namespace

bool LinkSetupsDecodable(OggVorbis_File& file, int fd, std::span<const std::uint8_t> head) {
    if (fd < 0) return false;
    if (!file.seekable) {
        // Only the first link is known: from the start of the file.
        const std::vector<std::uint8_t> setup =
            ReadSetupPacket(fd, head, 0, std::numeric_limits<std::int64_t>::max(), file.current_serialno);
        return CheckVorbisSetup(setup.data(), setup.size()) == VorbisSetupFault::None;
    }
    for (int link = 0; link < file.links; ++link) {
        const std::vector<std::uint8_t> setup =
            ReadSetupPacket(fd, head, file.offsets[link], file.offsets[link + 1], file.serialnos[link]);
        if (CheckVorbisSetup(setup.data(), setup.size()) != VorbisSetupFault::None) return false;
    }
    return true;
}
