#include "decoders/OggPageIndex.h"
#include "decoders/common/HostRead.h"

#include <ogg/ogg.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr long INDEX_READ = 65536;

// Owns the framer's buffers for one indexing pass.
class SyncState {
public:
    SyncState() { ogg_sync_init(&state_); }
    ~SyncState() { ogg_sync_clear(&state_); }
    SyncState(const SyncState&) = delete;
    SyncState& operator=(const SyncState&) = delete;
    ogg_sync_state* get() { return &state_; }

private:
    ogg_sync_state state_{};
};

}  // namespace

std::vector<OggPageMark> IndexOggPages(int fd) {
    std::vector<OggPageMark> pages;
    SyncState sync;
    std::int64_t readAt = 0;  // file offset of the next byte to hand to the framer
    std::int64_t pageAt = 0;  // file offset of the framer's next unexamined byte
    for (;;) {
        ogg_page page;
        const long step = ogg_sync_pageseek(sync.get(), &page);
        if (step < 0) {
            pageAt -= step;  // skipped bytes that do not start a page
            continue;
        }
        if (step > 0) {
            const ogg_int64_t granule = ogg_page_granulepos(&page);
            if (granule >= 0) {
                pages.push_back({pageAt, granule, static_cast<std::uint32_t>(ogg_page_serialno(&page))});
            }
            pageAt += step;
            continue;
        }
        char* buffer = ogg_sync_buffer(sync.get(), INDEX_READ);
        if (buffer == nullptr) break;
        const ssize_t got = ReadHostAt(fd, buffer, INDEX_READ, readAt);
        if (got <= 0) break;
        ogg_sync_wrote(sync.get(), static_cast<long>(got));
        readAt += got;
    }
    return pages;
}

OggPageMark FindSeekPage(const std::vector<OggPageMark>& pages, std::uint32_t serial, std::int64_t begin,
                         std::int64_t end, std::int64_t target) {
    OggPageMark best{begin, -1, serial};
    for (const OggPageMark& p : pages) {
        if (p.serial != serial || p.offset < begin || p.offset >= end) continue;
        // A damaged file may carry granules out of order: the highest one below target wins.
        if (p.granule < target && p.granule > best.granule) best = p;
    }
    return best;
}
