#include "decoders/OggDecoder.h"
#include "decoders/common/HostRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "decoders/DownMix.h"
#include "decoders/OggLinkSetups.h"
#include "decoders/OggPageIndex.h"
#include "platform/files.h"

namespace {

// The file behind Tremor's reads: one pread per 16 KiB where stdio would read 4 KiB at a time
// (opening a file reads its start and its last pages; playing reads straight on). Bytes its
// opener read already (the head) are served from memory.
class OggFileReader {
public:
    OggFileReader(UniqueFd fd, std::vector<std::uint8_t> head) : fd_(std::move(fd)), head_(std::move(head)) {}
    OggFileReader(const OggFileReader&) = delete;
    OggFileReader& operator=(const OggFileReader&) = delete;

    int Fd() const { return fd_.get(); }
    const std::vector<std::uint8_t>& Head() const { return head_; }
    std::int64_t Tell() const { return pos_; }
    void Close() { fd_.reset(); }

    static size_t ReadFunc(void* into, size_t size, size_t count, void* self) {
        auto& r = *static_cast<OggFileReader*>(self);
        if (size == 0) return 0;
        const size_t want = size * count;
        size_t done = 0;
        while (done < want) {
            if (const size_t n = r.CopyHeld(static_cast<char*>(into) + done, want - done)) {
                done += n;
                r.pos_ += static_cast<std::int64_t>(n);
                continue;
            }
            const ssize_t got = ReadHostAt(r.fd_.get(), r.buffer_.get(), r.ReadSize(), r.pos_);
            if (got <= 0) break;
            r.bufferAt_ = r.pos_;
            r.held_ = static_cast<size_t>(got);
        }
        return done / size;
    }
    static int SeekFunc(void* self, ogg_int64_t offset, int whence) {
        auto& r = *static_cast<OggFileReader*>(self);
        std::int64_t base = 0;
        if (whence == SEEK_CUR) {
            base = r.pos_;
        } else if (whence == SEEK_END) {
            struct stat st {};
            if (::fstat(r.fd_.get(), &st) != 0) return -1;
            base = st.st_size;
            r.end_ = base;
        } else if (whence != SEEK_SET) {
            return -1;
        }
        if (offset < -base) return -1;
        r.pos_ = base + offset;
        return 0;
    }
    static int CloseFunc(void* self) {
        static_cast<OggFileReader*>(self)->Close();
        return 0;
    }
    static long TellFunc(void* self) { return static_cast<long>(static_cast<OggFileReader*>(self)->pos_); }

private:
    // Copies up to n bytes at pos_ from the head or the buffer; 0 when neither holds pos_.
    size_t CopyHeld(char* into, size_t n) const {
        const char* from = nullptr;
        size_t left = 0;
        if (pos_ < static_cast<std::int64_t>(head_.size())) {
            from = reinterpret_cast<const char*>(head_.data()) + pos_;
            left = head_.size() - static_cast<size_t>(pos_);
        } else if (pos_ >= bufferAt_ && pos_ < bufferAt_ + static_cast<std::int64_t>(held_)) {
            const auto at = static_cast<size_t>(pos_ - bufferAt_);
            from = buffer_.get() + at;
            left = held_ - at;
        }
        n = std::min(n, left);
        if (n > 0) std::memcpy(into, from, n);
        return n;
    }

    UniqueFd fd_;
    const std::vector<std::uint8_t> head_;
    std::int64_t pos_ = 0;
    // Opening reads the last 64 KiB for the length (Tremor's step back from the end): one read
    // takes them where 16 KiB at a time would take four.
    size_t ReadSize() const {
        const std::int64_t toEnd = end_ - pos_;
        return toEnd > static_cast<std::int64_t>(kBufferBytes) &&
                       toEnd <= static_cast<std::int64_t>(kTailBytes)
                   ? static_cast<size_t>(toEnd)
                   : kBufferBytes;
    }

    static constexpr size_t kBufferBytes = 16 * 1024;
    static constexpr size_t kTailBytes = 64 * 1024;
    // Left uninitialised: every byte read out was written by a pread first.
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kTailBytes);
    std::int64_t end_ = 0;  // the file's size when Tremor last asked for it
    std::int64_t bufferAt_ = 0;
    size_t held_ = 0;
};

}  // namespace

struct OggDecoder::State {
    // Declared before file: destroyed after ov_clear, which closes it through CloseFunc.
    std::unique_ptr<OggFileReader> reader;
    OggVorbis_File file{};
    OggComments comments{};
    // Recorded at Open, read-only afterwards: any thread may read them beside a decode.
    int fd = -1;
    bool seekable = false;
    int playableLinks = 0;  // the leading links of the first link's channels and rate
    std::int64_t total = -1;
    // Made at the first seek that needs it (not for position 0), on whichever thread asks first.
    std::once_flag indexed;
    std::vector<OggPageMark> pages;
};

OggDecoder::OggDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

OggDecoder::~OggDecoder() {
    // Also closes the file through the reader's close.
    ov_clear(&state_->file);
}

std::unique_ptr<OggDecoder> OggDecoder::Open(std::u16string_view devicePath, OggOpenProblem* problem) {
    OggOpenProblem unused;
    if (problem == nullptr) problem = &unused;
    *problem = OggOpenProblem{};
    if (devicePath.empty()) return nullptr;
    UniqueFd fd(::open(files::ToHostPath(devicePath).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return nullptr;
    return Open(OggInput{std::move(fd), {}}, problem);
}

std::unique_ptr<OggDecoder> OggDecoder::Open(OggInput input, OggOpenProblem* problem) {
    OggOpenProblem unused;
    if (problem == nullptr) problem = &unused;
    *problem = OggOpenProblem{};
    if (!input.fd) return nullptr;
    auto state = std::make_unique<State>();
    state->reader = std::make_unique<OggFileReader>(std::move(input.fd), std::move(input.head));
    const ov_callbacks callbacks = {&OggFileReader::ReadFunc, &OggFileReader::SeekFunc,
                                    &OggFileReader::CloseFunc, &OggFileReader::TellFunc};
    if (const int refused = ov_open_callbacks(state->reader.get(), &state->file, nullptr, 0, callbacks);
        refused < 0) {
        problem->unsupported = refused == OV_EVERSION;
        problem->notVorbis = refused == OV_ENOTVORBIS;
        problem->offset = state->reader->Tell();
        return nullptr;  // Tremor leaves the file open when it refuses it: the reader closes it
    }
    auto decoder = std::make_unique<OggDecoder>(std::move(state));
    vorbis_info* vi = ov_info(&decoder->state_->file, -1);
    if (vi == nullptr || vi->channels < 1 || vi->channels > DownMix::MAX_CHANNELS) {
        problem->unsupported = vi != nullptr && vi->channels > DownMix::MAX_CHANNELS;
        problem->offset = decoder->TellByte();
        return nullptr;
    }
    // Tremor opens some streams it cannot decode: refused here, before the first read.
    if (!LinkSetupsDecodable(decoder->state_->file, decoder->state_->reader->Fd(),
                             decoder->state_->reader->Head())) {
        problem->offset = decoder->TellByte();
        return nullptr;
    }
    if (vorbis_comment* vc = ov_comment(&decoder->state_->file, -1)) {
        MapVorbisComments(vc->user_comments, vc->comments, decoder->state_->comments);
    }
    State& s = *decoder->state_;
    s.fd = s.reader->Fd();
    s.seekable = ov_seekable(&s.file) != 0;
    if (s.seekable) {
        // A link of another format would play at the wrong speed or through the wrong down-mix:
        // the stream ends before it.
        s.playableLinks = 1;
        while (s.playableLinks < s.file.links && s.file.vi[s.playableLinks].channels == vi->channels &&
               s.file.vi[s.playableLinks].rate == vi->rate) {
            ++s.playableLinks;
        }
        s.total = 0;
        for (int link = 0; link < s.playableLinks; ++link) s.total += s.file.pcmlengths[link * 2 + 1];
    } else {
        s.playableLinks = 1;
        s.total = ov_pcm_total(&s.file, -1);
    }
    return decoder;
}

OggResult OggDecoder::ReadPcm(void* buffer, int length, int* written) {
    *written = 0;
    if (length < OGG_MIN_READ) return OggBufferTooSmall;
    int link = 0;
    long got = ov_read(&state_->file, static_cast<char*>(buffer), length, &link);
    if (got > 0 && state_->seekable && link >= state_->playableLinks) return OggEndOfStream;
    if (got > 0) {
        *written = static_cast<int>(got);
        return OggOk;
    }
    return got == 0 ? OggEndOfStream : OggError;
}

// Tremor's own page seek (ov_pcm_seek_page) is not used: on a damaged file its bisection can
// hand libogg a stale page record, and the next read crashes inside libogg. The same landing
// comes from our page index and Tremor's byte seek, which only takes pages it has just framed:
// seek to the start of the page that Tremor's page seek would choose, then decode and drop that
// page's samples, so that the next sample is the one after its granule, as with the page seek.
bool OggDecoder::Plan(std::int64_t position, Landing& landing) {
    State& s = *state_;
    const OggVorbis_File& vf = s.file;
    if (!s.seekable || vf.links < 1 || s.total < 0 || position < 0 || position > s.total) return false;

    // The link holding position, and position as a granule inside it, counted as Tremor does.
    int link = s.playableLinks - 1;
    std::int64_t linkStart = s.total;
    for (; link >= 0; --link) {
        linkStart -= vf.pcmlengths[link * 2 + 1];
        if (position >= linkStart) break;
    }
    if (link < 0) return false;
    if (position == 0) {
        // The start needs no index: from the first link's first page, headers included.
        landing = {vf.offsets[0], -1, 0};
        return true;
    }
    const std::int64_t granuleBase = vf.pcmlengths[link * 2];
    const std::int64_t target = position - linkStart + granuleBase;

    std::call_once(s.indexed, [&s] { s.pages = IndexOggPages(s.fd); });
    const OggPageMark page =
        FindSeekPage(s.pages, vf.serialnos[link], vf.dataoffsets[link], vf.offsets[link + 1], target);
    // Before the first granule of the link: from the link's first page, headers included. A byte
    // seek to its first audio page loses that page when the file has not been read yet.
    if (page.granule < 0) {
        landing = {vf.offsets[link], -1, linkStart};
    } else {
        landing = {page.offset, page.granule, page.granule - granuleBase + linkStart};
    }
    return true;
}

bool OggDecoder::FindLanding(std::int64_t position, std::int64_t& landing) {
    Landing plan{};
    if (!Plan(position, plan)) return false;
    landing = plan.sample;
    return true;
}

bool OggDecoder::SeekSample(std::int64_t position) {
    Landing plan{};
    if (!Plan(position, plan)) return false;
    if (ov_raw_seek(&state_->file, plan.byteOffset) != 0) return false;
    if (plan.granule >= 0) SkipTo(plan.sample);
    return true;
}

// Drops decoded samples up to sample index `to`. A damaged page may claim far more samples than
// it holds: at most OGG_SKIP_LIMIT are dropped, and a read error or the end ends the skip.
void OggDecoder::SkipTo(std::int64_t to) {
    constexpr std::int64_t OGG_SKIP_LIMIT = 1 << 18;
    vorbis_info* vi = ov_info(&state_->file, -1);
    if (vi == nullptr || vi->channels < 1) return;
    const std::int64_t frameBytes = 2 * std::int64_t{vi->channels};
    char scratch[8192];
    std::int64_t skipped = 0;
    for (;;) {
        const std::int64_t at = ov_pcm_tell(&state_->file);
        if (at < 0 || at >= to || skipped >= OGG_SKIP_LIMIT) return;
        const std::int64_t want = std::min<std::int64_t>((to - at) * frameBytes, sizeof scratch);
        const long got = ov_read(&state_->file, scratch, static_cast<int>(want), nullptr);
        if (got <= 0) return;
        skipped += got / frameBytes;
    }
}

std::int64_t OggDecoder::TellSample() { return ov_pcm_tell(&state_->file); }

std::int64_t OggDecoder::TotalSamples() const { return state_->total; }

std::size_t OggDecoder::IndexedPages() const { return state_->pages.size(); }

std::int64_t OggDecoder::TellByte() { return ov_raw_tell(&state_->file); }

bool OggDecoder::GetInfo(OggStreamInfo& info) {
    vorbis_info* vi = ov_info(&state_->file, -1);
    if (vi == nullptr) return false;
    info.version = vi->version;
    info.channels = vi->channels;
    info.rate = static_cast<std::int32_t>(vi->rate);
    info.bitrateUpper = static_cast<std::int32_t>(vi->bitrate_upper);
    info.bitrateNominal = static_cast<std::int32_t>(vi->bitrate_nominal);
    info.bitrateLower = static_cast<std::int32_t>(vi->bitrate_lower);
    info.bitrateWindow = static_cast<std::int32_t>(vi->bitrate_window);
    return true;
}

bool OggDecoder::GetComments(OggComments& comments) const {
    comments = state_->comments;
    return true;
}
