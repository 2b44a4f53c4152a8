/*
 * Wraps libopusfile over a FileSource: the static callbacks let the library read, seek and tell
 * through file_, with this object as the library's handle. Open validates the first link's head,
 * decides on a down-mix, sums the samples and bytes of the links that share its layout, and reads
 * the tags. Read and Seek then drive op_read and op_pcm_seek. failures_ counts consecutive holes
 * across Read calls and is reset by good data and by Seek.
 */
#include "decoders/opus/OpusStream.h"

#include <opus/opusfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Holes in a row after which the rest of a file is taken as too damaged to play.
constexpr int kMostHolesInARow = 64;

}  // namespace

void OpusStream::FileDeleter::operator()(OggOpusFile* f) const { op_free(f); }

OpusStream::OpusStream() = default;
OpusStream::~OpusStream() = default;

// A read failure answers -1, which the library takes as an error; a short count is passed on as it
// is.
int OpusStream::ReadCallback(void* self, unsigned char* ptr, int bytes) {
    if (bytes <= 0) return 0;
    DWORD got = 0;
    if (!static_cast<OpusStream*>(self)->file_.Read(ptr, static_cast<DWORD>(bytes), &got)) return -1;
    return static_cast<int>(got);
}

int OpusStream::SeekCallback(void* self, std::int64_t offset, int whence) {
    FileSource& file = static_cast<OpusStream*>(self)->file_;
    std::int64_t at = offset;
    if (whence == SEEK_CUR) {
        // SEEK_CUR is relative to the current position, which is read by a zero-length seek.
        at += file.Seek(0, FILE_CURRENT);
    } else if (whence == SEEK_END) {
        at += file.Size();
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Negative targets are refused before the file is touched; the library expects 0 on success
    // and -1 otherwise.
    if (at < 0) return -1;
    return file.Seek(at, FILE_BEGIN) == at ? 0 : -1;
}

std::int64_t OpusStream::TellCallback(void* self) {
    const std::int64_t at = static_cast<OpusStream*>(self)->file_.Seek(0, FILE_CURRENT);
    return at == FILE_SOURCE_FAILED ? -1 : at;
}

bool OpusStream::Open(LPCWSTR path, OpusRefusal& why) {
    if (!file_.Open(path)) {
        why = {OpusRefusal::Kind::Unreadable, 0};
        return false;
    }
    static const OpusFileCallbacks kCallbacks = {&ReadCallback, &SeekCallback, &TellCallback, nullptr};
    int error = 0;
    of_.reset(op_open_callbacks(this, &kCallbacks, nullptr, 0, &error));
    if (!of_) {
        // Version and unimplemented-feature errors make the file unsupported with offset 0; any
        // other error counts as damage at wherever the reader stood when the library gave up.
        const bool unsupported = error == OP_EVERSION || error == OP_EIMPL;
        why = {unsupported ? OpusRefusal::Kind::Unsupported : OpusRefusal::Kind::Damaged,
               unsupported ? 0 : file_.Seek(0, FILE_CURRENT)};
        file_.Close();
        return false;
    }
    const OpusHead* head = op_head(of_.get(), 0);
    info_.channels = static_cast<std::uint32_t>(head->channel_count);
    info_.mappingFamily = static_cast<std::uint32_t>(head->mapping_family);
    info_.inputRate = head->input_sample_rate;
    // output_gain is in 1/256 dB steps, so 512 is 2.0 dB.
    info_.outputGainDb = head->output_gain / 256.0;
    info_.preSkip = head->pre_skip;
    // Only mapping families 0 and 1 with 1 to 8 channels are accepted; the file is closed on
    // refusal.
    if ((head->mapping_family != 0 && head->mapping_family != 1) || head->channel_count < 1 ||
        head->channel_count > 8) {
        why = {OpusRefusal::Kind::Unsupported, 0};
        of_.reset();
        file_.Close();
        return false;
    }
    if (head->channel_count > 2) {
        mix_ = DownMix::ForVorbis(head->channel_count);
        if (!mix_) {
            why = {OpusRefusal::Kind::Unsupported, 0};
            of_.reset();
            file_.Close();
            return false;
        }
    }
    // The links that keep the first one's layout play; the chain ends at the first that does not.
    info_.linksInFile = op_link_count(of_.get());
    std::int64_t bytes = 0;
    for (int li = 0; li < info_.linksInFile; ++li) {
        const OpusHead* h = op_head(of_.get(), li);
        // A link continues the track only with the same channel count and family and, for non-zero
        // families, the same channel mapping bytes; family 0 has no mapping table to compare.
        if (h->channel_count != head->channel_count || h->mapping_family != head->mapping_family ||
            (h->mapping_family != 0 &&
             std::memcmp(h->mapping, head->mapping, static_cast<std::size_t>(h->channel_count)) != 0)) {
            break;
        }
        const ogg_int64_t samples = op_pcm_total(of_.get(), li);
        // A link whose length cannot be known also ends the chain, so totalSamples covers only the
        // links counted in links.
        if (samples < 0) break;
        info_.totalSamples += static_cast<std::uint64_t>(samples);
        bytes += std::max<opus_int64>(op_raw_total(of_.get(), li), 0);
        info_.links = li + 1;
    }
    // No playable samples at all, for example when no link has a known length, is reported as
    // damage.
    if (info_.totalSamples == 0) {
        why = {OpusRefusal::Kind::Damaged, file_.Seek(0, FILE_CURRENT)};
        of_.reset();
        file_.Close();
        return false;
    }
    // Average bits per second over the playing links: 1000000 bytes over 480000 samples (10 s)
    // gives 8000000 × 48000 / 480000 = 800000, clamped to INT32_MAX.
    info_.bitrate = static_cast<std::int32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(bytes) * 8 * kRate / info_.totalSamples, INT32_MAX));
    if (const OpusTags* tags = op_tags(of_.get(), 0)) {
        OggComments comments;
        MapVorbisComments(tags->user_comments, tags->comments, comments);
        comments_ = comments;
    }
    op_set_dither_enabled(of_.get(), 0);
    return true;
}

OpusStream::Step OpusStream::Read(std::uint8_t* out, std::size_t room, std::size_t* written) {
    *written = 0;
    // Room smaller than one output frame writes nothing and still reports Data.
    const std::size_t frames = room / OutputFrameBytes();
    if (frames == 0) return Step::Data;
    const int channels = static_cast<int>(info_.channels);
    // op_read counts its buffer in samples of all channels.
    std::int16_t* into = nullptr;
    if (mix_) {
        // With a down-mix, the library decodes all channels into mixInput_, which grows to the
        // requested frames × channels.
        mixInput_.resize(frames * static_cast<std::size_t>(channels));
        into = mixInput_.data();
    } else {
        into = reinterpret_cast<std::int16_t*>(out);
    }
    // The capacity is counted in samples of all channels, so frames × channels, capped to fit an
    // int.
    const int capacity =
        static_cast<int>(std::min<std::size_t>(frames * static_cast<std::size_t>(channels), INT_MAX / 2));
    int link = 0;
    // A non-negative result counts samples per channel, which equals output frames.
    const int got = op_read(of_.get(), into, capacity, &link);
    // Recoverable gaps do not end playback until more than kMostHolesInARow of them come in a row.
    if (got == OP_HOLE || got == OP_EBADPACKET || got == OP_EBADTIMESTAMP) {
        return ++failures_ > kMostHolesInARow ? Step::Failed : Step::Data;
    }
    if (got < 0) return Step::Failed;
    failures_ = 0;
    // Decoding into a link past the played links ends the track there, before its samples are
    // emitted.
    if (got == 0 || link >= info_.links) return Step::End;
    if (mix_)
        mix_->Mix(reinterpret_cast<const std::uint8_t*>(mixInput_.data()), static_cast<std::size_t>(got),
                  out);
    *written = static_cast<std::size_t>(got) * OutputFrameBytes();
    return Step::Data;
}

bool OpusStream::Seek(std::uint64_t target) {
    // A target at or beyond the total is refused without touching the stream.
    if (target >= info_.totalSamples) return false;
    failures_ = 0;
    return op_pcm_seek(of_.get(), static_cast<ogg_int64_t>(target)) == 0;
}

// A failed tell reports position 0.
std::uint64_t OpusStream::Position() const {
    const ogg_int64_t at = op_pcm_tell(of_.get());
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}
