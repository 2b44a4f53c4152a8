/*
 * Plays a FLAC file, native or in Ogg, through libFLAC, whose callbacks read the FileSource file_
 * and write into this object's members. Open checks STREAMINFO and the first frame, then
 * MeasureLength settles totalSamples from the tail's frame headers or by counting every frame.
 * Decode runs one frame at a time: WriteCallback converts it with Convert straight into the
 * caller's block when it fits, otherwise into pending_, which Take hands out in whole frames. Open
 * must succeed before Decode, Take or Seek, and any refusal resets the decoder and closes the
 * file.
 */
#include "decoders/flac/FlacStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "decoders/flac/FlacFrameHeader.h"

namespace {

// How far back from the end of a file the last frames are looked for: more than two of the
// largest frames a usual encoder writes (4608 samples of 8 channels at 24 bits, verbatim).
constexpr std::int64_t kTailBytes = 256 * 1024;

// Where the stream starts after the ID3v2 tags in front of it, or -1 when no "fLaC" is there.
std::int64_t NativeStart(FileSource& file) {
    // Up to 16 ID3v2 tags are skipped before the fLaC marker must appear.
    std::int64_t at = 0;
    for (int tags = 0; tags < 16; ++tags) {
        std::uint8_t h[10] = {};
        DWORD got = 0;
        if (file.Seek(at, FILE_BEGIN) != at || !file.Read(h, sizeof h, &got) || got < 4) return -1;
        if (std::memcmp(h, "fLaC", 4) == 0) return at;
        // A size byte with its top bit set is not a synchsafe ID3v2 size, so the search ends
        // there.
        if (got < 10 || std::memcmp(h, "ID3", 3) != 0 || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) return -1;
        // Four 7-bit size bytes 00 00 02 01 give 257, so the next tag or marker is looked for 10 +
        // 257 = 267 bytes past this one.
        const std::int64_t size = std::int64_t{h[6]} << 21 | h[7] << 14 | h[8] << 7 | h[9];
        at += 10 + size + ((h[5] & 0x10) != 0 ? 10 : 0);  // a footer follows when flagged
    }
    return -1;
}

void StoreLe(std::uint8_t* out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Records why and where, frees the libFLAC decoder and closes the file; returning false lets
// callers end with return Refuse(...).
bool FlacStream::Refuse(FlacRefusal& why, FlacRefusal::Kind kind, std::int64_t offset) {
    why = {kind, offset};
    decoder_.reset();
    file_.Close();
    return false;
}

std::uint32_t FlacStream::OutputBits() const {
    // A down-mix always yields 16 bits; otherwise depths round up to 8, 16, 24 or 32: 12 bits
    // gives 16, 20 gives 24.
    if (mix_ || (info_.bitsPerSample > 8 && info_.bitsPerSample <= 16)) return 16;
    if (info_.bitsPerSample <= 8) return 8;
    return info_.bitsPerSample <= 24 ? 24 : 32;
}

bool FlacStream::StreamInfoPlausible() const {
    const FLAC__StreamMetadata_StreamInfo& si = *streamInfo_;
    return si.sample_rate > 0 && si.channels >= 1 && si.channels <= 8 && si.bits_per_sample >= 4 &&
           si.bits_per_sample <= 32 && si.max_blocksize >= 16 && si.min_blocksize <= si.max_blocksize;
}

bool FlacStream::Open(LPCWSTR path, bool inOgg, FlacRefusal& why) {
    if (!file_.Open(path)) return Refuse(why, FlacRefusal::Kind::Unreadable, 0);
    if (!inOgg && NativeStart(file_) < 0) return Refuse(why, FlacRefusal::Kind::NotFlac, 0);
    // Seeking back to 0 lets libFLAC read the file from its start.
    if (file_.Seek(0, FILE_BEGIN) != 0) return Refuse(why, FlacRefusal::Kind::Unreadable, 0);
    info_.inOgg = inOgg;
    info_.fileSize = file_.Size();

    decoder_.reset(FLAC__stream_decoder_new());
    if (!decoder_) return Refuse(why, FlacRefusal::Kind::Unsupported, 0);
    // Only Vorbis comments are asked for beyond STREAMINFO, which libFLAC delivers by default.
    FLAC__stream_decoder_set_md5_checking(decoder_.get(), false);
    FLAC__stream_decoder_set_metadata_respond(decoder_.get(), FLAC__METADATA_TYPE_VORBIS_COMMENT);
    const FLAC__StreamDecoderInitStatus init =
        inOgg ? FLAC__stream_decoder_init_ogg_stream(decoder_.get(), &ReadCallback, &SeekCallback,
                                                     &TellCallback, &LengthCallback, &EofCallback,
                                                     &WriteCallback, &MetadataCallback, &ErrorCallback, this)
              : FLAC__stream_decoder_init_stream(decoder_.get(), &ReadCallback, &SeekCallback, &TellCallback,
                                                 &LengthCallback, &EofCallback, &WriteCallback,
                                                 &MetadataCallback, &ErrorCallback, this);
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) return Refuse(why, FlacRefusal::Kind::Unsupported, 0);

    // MetadataCallback fills streamInfo_ during this step; without it, or with values outside
    // StreamInfoPlausible's ranges, the file is called damaged at the position reached.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get()) || !streamInfo_ ||
        !StreamInfoPlausible()) {
        return Refuse(why, FlacRefusal::Kind::Damaged, file_.Seek(0, FILE_CURRENT));
    }
    const FLAC__StreamMetadata_StreamInfo& si = *streamInfo_;
    info_.sampleRate = si.sample_rate;
    info_.channels = si.channels;
    info_.bitsPerSample = si.bits_per_sample;
    declaredTotal_ = si.total_samples;
    // A total of 0 means unknown; UINT64_MAX then keeps WriteCallback's cut to the length from
    // clipping anything until MeasureLength sets it.
    info_.totalSamples = declaredTotal_ > 0 ? declaredTotal_ : UINT64_MAX;
    if (si.channels > 2) {
        // Played down-mixed to stereo, in FLAC's channel order, which is the WAV default one.
        mix_ = DownMix::ForWave(static_cast<int>(si.channels), 0);
        if (!mix_) return Refuse(why, FlacRefusal::Kind::Unsupported, 0);
    }
    FLAC__uint64 position = 0;
    // For a native file the decode position after the metadata is where the first frame starts;
    // MeasureLength trusts a header found there.
    if (!inOgg && FLAC__stream_decoder_get_decode_position(decoder_.get(), &position)) {
        info_.audioStart = static_cast<std::int64_t>(position);
    }

    // The first frame must be what STREAMINFO says the stream is.
    while (!firstFrame_ && !formatChanged_ &&
           FLAC__stream_decoder_get_state(decoder_.get()) != FLAC__STREAM_DECODER_END_OF_STREAM) {
        // WriteCallback sets firstFrame_, or formatChanged_ for a frame unlike STREAMINFO, either
        // of which ends this loop.
        if (!FLAC__stream_decoder_process_single(decoder_.get())) break;
    }
    if (!firstFrame_ || formatChanged_)
        return Refuse(why, FlacRefusal::Kind::Damaged, file_.Seek(0, FILE_CURRENT));
    if (!MeasureLength(why)) return false;
    // A measured length of 0 is refused too.
    if (info_.totalSamples == 0) return Refuse(why, FlacRefusal::Kind::Damaged, info_.audioStart);
    return true;
}

bool FlacStream::MeasureLength(FlacRefusal& why) {
    std::optional<std::uint64_t> end;
    if (!info_.inOgg) {
        // The last frames' headers tell where the stream really ends.
        const std::int64_t size = file_.Size();
        // At most the last kTailBytes are read, never from before the first frame; resume holds
        // libFLAC's read position, restored afterwards.
        const std::int64_t from = std::max(info_.audioStart, size - kTailBytes);
        const std::int64_t resume = file_.Seek(0, FILE_CURRENT);
        std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::max<std::int64_t>(size - from, 0)));
        DWORD got = 0;
        if (!tail.empty() && file_.Seek(from, FILE_BEGIN) == from &&
            file_.Read(tail.data(), static_cast<DWORD>(tail.size()), &got)) {
            const FlacStreamBasics basics{info_.sampleRate, info_.channels, info_.bitsPerSample,
                                          streamInfo_->min_blocksize, streamInfo_->max_blocksize};
            // got may be less than the tail's size; the header at audioStart is trusted only when
            // the tail reaches back to it.
            end = FindFlacStreamEnd(
                tail.data(), got, basics,
                info_.audioStart >= from ? static_cast<std::size_t>(info_.audioStart - from) : SIZE_MAX);
        }
        if (file_.Seek(resume, FILE_BEGIN) != resume) return Refuse(why, FlacRefusal::Kind::Unreadable, 0);
    }
    if (declaredTotal_ > 0) {
        if (!end) return true;
        // More audio than STREAMINFO admits: it lies (a longer stream, or another one, follows).
        if (*end > declaredTotal_) return Refuse(why, FlacRefusal::Kind::Damaged, info_.audioStart);
        // A file cut short plays what it holds.
        info_.totalSamples = *end;
        // lengthMeasured marks a length shorter than STREAMINFO's: 441000 declared and frames
        // ending at 300000 give 300000.
        info_.lengthMeasured = *end < declaredTotal_;
        return true;
    }
    // With no declared total the length comes from the tail or, in Ogg or when no tail header
    // qualifies, from CountToEnd.
    info_.lengthMeasured = true;
    if (end) {
        info_.totalSamples = *end;
        return true;
    }
    if (!CountToEnd()) return Refuse(why, FlacRefusal::Kind::Damaged, file_.Seek(0, FILE_CURRENT));
    return true;
}

bool FlacStream::CountToEnd() {
    // Decodes the stream through once without keeping the PCM, then starts it again.
    counting_ = true;
    // The frame Open already decoded is counted here, as libFLAC goes on after it; a frame whose
    // format differs aborts the decode, leaving the count of the frames before it.
    counted_ = firstFrame_->blocksize;
    pending_.clear();
    pendingAt_ = 0;
    FLAC__stream_decoder_process_until_end_of_stream(decoder_.get());
    counting_ = false;
    formatChanged_ = false;
    // Setting the length before the restart makes the redecoded first frame already cut to it.
    info_.totalSamples = counted_;
    firstFrame_.reset();
    // The restart rereads from byte 0 through the metadata and stops once the first frame is
    // decoded again, as Open left the stream.
    if (file_.Seek(0, FILE_BEGIN) != 0 || !FLAC__stream_decoder_reset(decoder_.get()) ||
        !FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get())) {
        return false;
    }
    while (!firstFrame_ &&
           FLAC__stream_decoder_get_state(decoder_.get()) != FLAC__STREAM_DECODER_END_OF_STREAM) {
        if (!FLAC__stream_decoder_process_single(decoder_.get())) return false;
    }
    return firstFrame_.has_value();
}

FlacStream::Step FlacStream::Decode(std::uint8_t* out, std::size_t room, std::size_t* written) {
    if (written != nullptr) *written = 0;
    // Nothing plays after a format change or once Position reaches the length.
    if (formatChanged_ || Position() >= info_.totalSamples ||
        FLAC__stream_decoder_get_state(decoder_.get()) == FLAC__STREAM_DECODER_END_OF_STREAM) {
        return Step::End;
    }
    // direct_ lets WriteCallback convert straight into out when the whole frame fits; written
    // stays 0 when the frame went into pending_ for Take instead.
    direct_ = out;
    directRoom_ = room;
    directWritten_ = 0;
    const bool ok = FLAC__stream_decoder_process_single(decoder_.get());
    direct_ = nullptr;
    if (written != nullptr) *written = directWritten_;
    // A format change aborts the decode through WriteCallback, which counts as the stream's end,
    // not a failure.
    if (!ok) return formatChanged_ ? Step::End : Step::Failed;
    return Step::Frame;
}

std::size_t FlacStream::Take(std::uint8_t* out, std::size_t room) {
    const std::size_t frameBytes = OutputFrameBytes();
    // Only whole output frames move: with 4-byte frames and room 1023, at most 1020 bytes.
    const std::size_t bytes = std::min(room / frameBytes * frameBytes, pending_.size() - pendingAt_);
    std::memcpy(out, pending_.data() + pendingAt_, bytes);
    pendingAt_ += bytes;
    return bytes;
}

bool FlacStream::Seek(std::uint64_t target) {
    if (target >= info_.totalSamples) return false;
    const std::uint64_t was = Position();
    pending_.clear();
    pendingAt_ = 0;
    // pending_ is dropped and pendingSample_ set to the target before the seek, whose frames
    // arrive through WriteCallback.
    pendingSample_ = target;
    if (FLAC__stream_decoder_seek_absolute(decoder_.get(), target)) return true;
    // libFLAC wants a flush after a failed seek; then back to where the stream was.
    FLAC__stream_decoder_flush(decoder_.get());
    pending_.clear();
    pendingSample_ = was;
    // Should the seek back also fail, a second flush is all that is done.
    if (!FLAC__stream_decoder_seek_absolute(decoder_.get(), was)) FLAC__stream_decoder_flush(decoder_.get());
    return false;
}

void FlacStream::Convert(const FLAC__int32* const buffer[], std::uint32_t frames, std::uint8_t* out) {
    const std::uint32_t channels = info_.channels;
    const std::uint32_t depth = info_.bitsPerSample;
    if (mix_) {
        // The top 16 bits of each sample (or the sample raised to 16), then the down-mix.
        mixInput_.resize(std::size_t{frames} * channels * 2);
        std::uint8_t* in = mixInput_.data();
        for (std::uint32_t i = 0; i < frames; ++i) {
            for (std::uint32_t c = 0; c < channels; ++c, in += 2) {
                const FLAC__int32 v = buffer[c][i];
                const std::uint32_t s = depth >= 16 ? static_cast<std::uint32_t>(v >> (depth - 16))
                                                    : static_cast<std::uint32_t>(v) << (16 - depth);
                StoreLe(in, s, 2);
            }
        }
        mix_->Mix(mixInput_.data(), frames, out);
        return;
    }
    const std::uint32_t bits = OutputBits();
    const std::uint32_t shift = bits - depth;
    const int bytes = static_cast<int>(bits / 8);
    // 16-bit stereo needs no shift, so its bytes are written out directly.
    if (bits == 16 && channels == 2 && shift == 0) {
        const FLAC__int32* left = buffer[0];
        const FLAC__int32* right = buffer[1];
        for (std::uint32_t i = 0; i < frames; ++i, out += 4) {
            const auto l = static_cast<std::uint32_t>(left[i]), r = static_cast<std::uint32_t>(right[i]);
            out[0] = static_cast<std::uint8_t>(l);
            out[1] = static_cast<std::uint8_t>(l >> 8);
            out[2] = static_cast<std::uint8_t>(r);
            out[3] = static_cast<std::uint8_t>(r >> 8);
        }
        return;
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channels; ++c, out += bytes) {
            // shift raises a depth to the output width: 20 bits move up by 4 into 24.
            std::uint32_t v = static_cast<std::uint32_t>(buffer[c][i]) << shift;
            // FLAC samples are signed: adding 128 maps -128 to 0 and 127 to 255 in the stored
            // byte.
            if (bits == 8) v += 128;  // 8-bit PCM is unsigned
            StoreLe(out, v, bytes);
        }
    }
}

FLAC__StreamDecoderReadStatus FlacStream::ReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                       std::size_t* bytes, void* self) {
    auto* s = static_cast<FlacStream*>(self);
    // A request for 0 bytes is aborted; reads are capped at 1 GiB to fit a DWORD count, and 0
    // bytes read reports the end of the stream.
    if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    DWORD got = 0;
    if (!s->file_.Read(buffer, static_cast<DWORD>(std::min<std::size_t>(*bytes, 1u << 30)), &got)) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    *bytes = got;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FlacStream::SeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                       void* self) {
    auto* s = static_cast<FlacStream*>(self);
    // FileSource takes signed offsets, so larger ones fail; a seek succeeds only when the new
    // position is the one asked for.
    if (offset > static_cast<FLAC__uint64>(INT64_MAX)) return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    const auto at = static_cast<std::int64_t>(offset);
    return s->file_.Seek(at, FILE_BEGIN) == at ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                               : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus FlacStream::TellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                       void* self) {
    const std::int64_t at = static_cast<FlacStream*>(self)->file_.Seek(0, FILE_CURRENT);
    if (at == FILE_SOURCE_FAILED || at < 0) return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(at);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FlacStream::LengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                           void* self) {
    *length = static_cast<FLAC__uint64>(static_cast<FlacStream*>(self)->file_.Size());
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool FlacStream::EofCallback(const FLAC__StreamDecoder*, void* self) {
    FileSource& file = static_cast<FlacStream*>(self)->file_;
    // A failed Seek returns FILE_SOURCE_FAILED, which is past any size and so reads as the end.
    return file.Seek(0, FILE_CURRENT) >= file.Size();
}

FLAC__StreamDecoderWriteStatus FlacStream::WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* self) {
    auto* s = static_cast<FlacStream*>(self);
    const FLAC__FrameHeader& h = frame->header;
    const FLAC__StreamMetadata_StreamInfo& si = *s->streamInfo_;
    // Any frame unlike STREAMINFO stops libFLAC and sets formatChanged_, which Open, Decode and
    // CountToEnd treat as damage or the stream's end.
    if (h.channels != si.channels || h.bits_per_sample != si.bits_per_sample ||
        h.sample_rate != si.sample_rate || h.blocksize > si.max_blocksize) {
        s->formatChanged_ = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // firstFrame_ keeps only the first frame seen since it was last reset.
    if (!s->firstFrame_) s->firstFrame_ = h;
    if (s->counting_) {
        s->counted_ += h.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    // Fixed-size streams number frames, so the first sample is the frame number times the largest
    // block.
    const std::uint64_t first = h.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                    ? h.number.sample_number
                                    : std::uint64_t{h.number.frame_number} * si.max_blocksize;
    // Nothing past the stream's length plays.
    const std::uint64_t total = s->info_.totalSamples;
    // The last frame is cut to the length: total 1000 and a frame of 4096 from 0 give 1000 frames;
    // a frame wholly past it gives 0.
    const std::uint32_t frames =
        first >= total ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(h.blocksize, total - first));
    const std::size_t bytes = std::size_t{frames} * s->OutputFrameBytes();
    if (s->direct_ != nullptr && bytes <= s->directRoom_) {
        // Straight into the output block: nothing pending, the position after it.
        s->Convert(buffer, frames, s->direct_);
        s->directWritten_ = bytes;
        s->pending_.clear();
        s->pendingAt_ = 0;
        s->pendingSample_ = first + frames;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    // A frame too large for the caller's room, or decoded with no direct_ block, goes to pending_,
    // with pendingSample_ at its first sample.
    s->pending_.resize(bytes);
    s->pendingAt_ = 0;
    s->pendingSample_ = first;
    s->Convert(buffer, frames, s->pending_.data());
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacStream::MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                  void* self) {
    auto* s = static_cast<FlacStream*>(self);
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
        // A later STREAMINFO, as after CountToEnd's restart, replaces the kept one.
        s->streamInfo_ = metadata->data.stream_info;
    } else if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        const FLAC__StreamMetadata_VorbisComment& vc = metadata->data.vorbis_comment;
        std::vector<std::string> entries;
        std::vector<const char*> pointers;
        entries.reserve(vc.num_comments);
        for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
            const FLAC__StreamMetadata_VorbisComment_Entry& e = vc.comments[i];
            // Entries are copied by their stated length, so each c_str is zero-terminated; the
            // pointers are taken only after every string is in place.
            entries.emplace_back(e.entry != nullptr ? reinterpret_cast<const char*>(e.entry) : "",
                                 e.entry != nullptr ? e.length : 0);
        }
        for (const std::string& e : entries) pointers.push_back(e.c_str());
        OggComments comments;
        MapVorbisComments(pointers.data(), static_cast<int>(pointers.size()), comments);
        // Each Vorbis comment block replaces the comments kept before.
        s->comments_ = comments;
    }
}
