// The MP3 kind. The frame loop (Decode) runs over the input buffer outside DecodeLock and may
// stop for a full block in the middle of it; the next Decode goes on from the same byte, so the
// decoder sees the same input as if the loop had never stopped.
#include "engine/Mp3Source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "decoders/mp3/Id3v2.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"
#include "decoders/mp3/Mp3Seek.h"

namespace {

constexpr std::size_t kInputBytes = 32768;
constexpr std::size_t kFallbackInputBytes = 2048;
// libmad decodes a frame only with this many bytes behind it (MAD_BUFFER_GUARD).
constexpr std::size_t kGuardBytes = 8;

}  // namespace

bool Mp3Source::Probe(const SniffHead& head) {
    return LooksLikeMp3(head.bytes.data(), std::min(head.bytes.size(), MP3_PROBE_BYTES));
}

OpenFailure Mp3Source::Open(LPCWSTR path, const SniffHead&) {
    if (!file_.Open(path)) return {OpenError::Unreadable, SourceKind::Mp3File, 0};
    Mp3StreamInfo info{};
    std::int64_t gaveUpAt = 0;
    if (!ScanMp3Duration(file_, info, &gaveUpAt) || info.format.sampleRate <= 0 ||
        info.format.samplesPerFrame <= 0) {
        file_.Close();
        return {OpenError::Damaged, SourceKind::Mp3File, gaveUpAt};
    }
    info_ = info;
    format_.version = static_cast<std::uint32_t>(info.format.version);
    format_.layer = static_cast<std::uint32_t>(info.format.layer);
    format_.channels = static_cast<std::uint32_t>(info.format.channels);
    format_.sampleRate = static_cast<std::uint32_t>(info.format.sampleRate);
    format_.bitrate = static_cast<std::uint32_t>(info.format.bitrate);
    format_.frameLength = static_cast<std::uint32_t>(info.format.frameLength);
    format_.samplesPerFrame = static_cast<std::uint32_t>(info.format.samplesPerFrame);
    format_.totalSamples = info.totalSamples;
    path_ = path;
    Rewind();
    return {};
}

OutputFormat Mp3Source::Output() const {
    std::int32_t size = 2 * static_cast<std::int32_t>(format_.channels) * 1152;
    if (format_.sampleRate > 11025) size *= 2;
    if (format_.sampleRate > 22050) size *= 2;
    return {size, static_cast<std::int32_t>(format_.channels), static_cast<std::int32_t>(format_.sampleRate),
            16};
}

bool Mp3Source::GetTrackInfo(TrackInfo& info) const { return ReadMp3Tags(path_.c_str(), info); }

void Mp3Source::Rewind() {
    // At the audio, past an ID3v2 tag, whose bytes could otherwise pass for frames.
    readAt_ = file_.Seek(info_.audioStart, FILE_BEGIN);
}

bool Mp3Source::SeekTarget(std::int32_t ms, std::int64_t& frame) {
    // The same search as the seek's, through a reader of its own: the playback thread's reader
    // stays where it reads.
    if (!seekProbe_.IsOpen() && !seekProbe_.Open(path_.c_str())) return false;
    Mp3SeekTarget target{};
    if (!FindMp3SeekTarget(seekProbe_, info_, ms, target)) return false;
    frame = target.frame;
    return true;
}

bool Mp3Source::Seek(std::int32_t ms, std::int64_t& frame) {
    Mp3SeekTarget target{};
    const bool found = FindMp3SeekTarget(file_, info_, ms, target);
    readAt_ = file_.Seek(0, FILE_CURRENT);
    if (!found) return false;
    frame = target.frame;
    return true;
}

bool Mp3Source::StartRun(std::int32_t) {
    decoder_.Open();
    return decoder_.IsOpen();
}

void Mp3Source::EndRun() {
    decoder_.Close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    held_ = pos_ = length_ = 0;
    guardGiven_ = decoding_ = guardDecode_ = false;
}

void Mp3Source::Flush() {
    decoder_.Reset();
    held_ = pos_ = length_ = 0;
    guardGiven_ = decoding_ = guardDecode_ = false;
}

FillStep Mp3Source::Read(OutputBlock&) {
    if (buffer_.empty()) {
        try {
            buffer_.resize(kInputBytes + kGuardBytes);
        } catch (const std::bad_alloc&) {
            try {
                buffer_.resize(kFallbackInputBytes + kGuardBytes);
            } catch (const std::bad_alloc&) {
                return FillStep::Failed;
            }
        }
    }
    if (decoding_) return FillStep::Decode;  // the frame loop goes on where the full block stopped it
    const std::size_t capacity = buffer_.size() - kGuardBytes;
    const std::int64_t regionLeft = info_.audioStart + info_.audioSize - readAt_;
    const auto want = static_cast<DWORD>(std::min<std::int64_t>(static_cast<std::int64_t>(capacity - held_),
                                                                std::max<std::int64_t>(regionLeft, 0)));
    DWORD got = 0;
    const bool ok = want > 0 && file_.Read(buffer_.data() + held_, want, &got);
    readAt_ += got;
    if (!ok || got == 0) {
        if (held_ == 0 || guardGiven_) return FillStep::End;
        // End of the data: the last frame decodes only with the guard bytes behind it.
        std::memset(buffer_.data() + held_, 0, kGuardBytes);
        guardGiven_ = true;
        guardDecode_ = true;
        length_ = held_ + kGuardBytes;
    } else {
        guardGiven_ = false;
        guardDecode_ = false;
        held_ += got;
        length_ = held_;
    }
    pos_ = 0;
    decoding_ = true;
    return FillStep::Decode;
}

FillStep Mp3Source::FinishDecode() {
    decoding_ = false;
    if (guardDecode_) {
        held_ = 0;  // what is left is no whole frame and nothing more will come
    } else {
        std::memmove(buffer_.data(), buffer_.data() + pos_, held_ - pos_);
        held_ -= pos_;
    }
    guardDecode_ = false;
    pos_ = length_ = 0;
    return FillStep::Continue;
}

FillStep Mp3Source::Decode(OutputBlock& block, const std::atomic<bool>& stop) {
    const std::int32_t framePcm = 2 * static_cast<std::int32_t>(format_.samplesPerFrame * format_.channels);
    const MpegFrameHeader& stream = info_.format;
    const std::uint8_t* const buffer = buffer_.data();
    while (!stop.load()) {
        if (block.free < framePcm) return FillStep::BlockFull;
        if (length_ - pos_ < 4) return FinishDecode();
        if (!IsPlausibleFrameStart(buffer + pos_)) {
            // Junk or a tag between frames: on to the next header of this stream.
            MpegFrameHeader header;
            while (pos_ < length_ - 4 &&
                   !(ParseFrameHeader(ReadHeaderWord(buffer + pos_), header) && SameStream(header, stream))) {
                ++pos_;
            }
            if (pos_ >= length_ - 4) return FinishDecode();
        }
        std::uint32_t produced = 0, consumed = 0;
        switch (decoder_.DecodeFrame(buffer + pos_, static_cast<std::uint32_t>(length_ - pos_), block.Next(),
                                     static_cast<std::uint32_t>(block.free), &produced, &consumed, 16)) {
            case Mp3Ok:
                pos_ += consumed;
                block.free -= static_cast<std::int32_t>(produced);
                break;
            case Mp3NeedMoreData:
                return FinishDecode();
            case Mp3OutputTooSmall:
                // Not even an empty block holds it (the stream changed its format): skip it.
                if (block.free == block.size) {
                    pos_ += 1;
                    break;
                }
                return FillStep::BlockFull;
            case Mp3RecoverableError:
                pos_ += 1;
                break;
            case Mp3FatalError:
                decoder_.Reset();
                pos_ += 1;
                break;
        }
    }
    return FinishDecode();
}
