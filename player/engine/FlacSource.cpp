/*
 * Adapts FlacStream to the playback source interface. Probe decides from the sniffed head whether
 * FLAC claims the file, and Open maps the stream's refusals onto an OpenFailure and fills the
 * format. Read fills output blocks, first with PCM the stream still holds back, then with newly
 * decoded frames. Seek turns milliseconds into a sample target for the stream.
 */
#include "engine/FlacSource.h"

#include <algorithm>
#include <cstring>

#include "engine/OggCodecProbe.h"
#include "platform/text.h"

namespace {

// Sample frames per output block, by rate, as for the Ogg kinds.
std::int32_t BlockFrames(std::uint32_t rate) {
    // 1024 frames up to 11025 Hz, doubled above it, doubled again above 22050 Hz; 44100 Hz gives
    // 4096.
    std::int32_t frames = 1024;
    if (rate > 11025) frames *= 2;
    if (rate > 22050) frames *= 2;
    return frames;
}

// Keeps the signed total from going negative when the stream reports a count above INT64_MAX.
std::int64_t ClampSamples(std::uint64_t samples) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(samples, INT64_MAX));
}

}  // namespace

bool FlacSource::Probe(const SniffHead& head) {
    return ProbeNative(head) || ProbeOggCodec(head) == OggCodec::Flac;
}

bool FlacSource::ProbeNative(const SniffHead& head) {
    const std::vector<std::uint8_t>& b = head.bytes;
    std::size_t at = 0;
    // ID3v2 tags before the stream; one that runs past the head is left to Open to look behind.
    while (at + 10 <= b.size() && std::memcmp(&b[at], "ID3", 3) == 0) {
        // The tag size is syncsafe, seven bits per byte; a set high bit means these bytes are no
        // ID3v2 tag.
        if (((b[at + 6] | b[at + 7] | b[at + 8] | b[at + 9]) & 0x80) != 0) return false;
        // For example, size bytes 00 00 02 01 give 2<<7 | 1 = 257. The next line skips the 10-byte
        // header, the body and a 10-byte footer when flag 0x10 is set.
        const std::size_t size = std::size_t{b[at + 6]} << 21 | b[at + 7] << 14 | b[at + 8] << 7 | b[at + 9];
        at += 10 + size + ((b[at + 5] & 0x10) != 0 ? 10 : 0);
        if (at + 4 > b.size()) return true;
    }
    return at + 4 <= b.size() && std::memcmp(&b[at], "fLaC", 4) == 0;
}

OpenFailure FlacSource::Open(LPCWSTR path, const SniffHead& head) {
    FlacRefusal why;
    // The second argument tells the stream whether the head is an Ogg page carrying FLAC.
    if (!flac_.Open(path, ProbeOggCodec(head) == OggCodec::Flac, why)) {
        switch (why.kind) {
            case FlacRefusal::Kind::NotFlac:
                // No kind is named, since nothing claimed the file.
                return {OpenError::UnknownKind, SourceKind::None, 0};
            case FlacRefusal::Kind::Unreadable:
                return {OpenError::Unreadable, SourceKind::FlacFile, 0};
            case FlacRefusal::Kind::Unsupported:
                return {OpenError::Unsupported, SourceKind::FlacFile, 0};
            case FlacRefusal::Kind::Damaged:
                break;
        }
        return {OpenError::Damaged, SourceKind::FlacFile, why.offset};
    }
    const FlacInfo& info = flac_.Info();
    format_.channels = flac_.OutputChannels();
    format_.sampleRate = info.sampleRate;
    format_.totalSamples = ClampSamples(info.totalSamples);
    // The average over the whole file, as for a VBR MP3.
    const double bytes = static_cast<double>(std::max<std::int64_t>(info.fileSize - info.audioStart, 0));
    // The bitrate is audio bytes times 8 bits, divided by the duration in seconds, in kbps;
    // 10,000,000 bytes over 4,410,000 samples at 44100 Hz (100 s) gives 800.
    format_.bitrate = static_cast<std::uint32_t>(bytes * 8 * info.sampleRate /
                                                 static_cast<double>(info.totalSamples) / 1000);
    return {};
}

OutputFormat FlacSource::Output() const {
    // The block size in bytes is the frame count for the rate times the bytes of one output frame.
    return {BlockFrames(format_.sampleRate) * static_cast<std::int32_t>(flac_.OutputFrameBytes()),
            static_cast<std::int32_t>(format_.channels), static_cast<std::int32_t>(format_.sampleRate),
            static_cast<std::int32_t>(flac_.OutputBits())};
}

bool FlacSource::GetTrackInfo(TrackInfo& info) const {
    // A stream without comments has empty fields, as an Ogg Vorbis file without them.
    static const OggComments kNone{};
    const OggComments& comments = flac_.Comments() != nullptr ? *flac_.Comments() : kNone;
    text::Copy(info.title, TRACK_FIELD_UNITS, comments.title);
    text::Copy(info.artist, TRACK_FIELD_UNITS, comments.artist);
    text::Copy(info.album, TRACK_FIELD_UNITS, comments.album);
    return true;
}

void FlacSource::Rewind() { flac_.Seek(0); }

bool FlacSource::Seek(std::int32_t ms, std::int64_t& frame) {
    // A negative time clamps to 0; 1500 ms at 44100 Hz targets sample 66150.
    const std::uint64_t target = static_cast<std::uint64_t>(std::max(ms, 0)) * format_.sampleRate / 1000;
    if (!flac_.Seek(target)) return false;
    frame = ClampSamples(target);
    return true;
}

FillStep FlacSource::Read(OutputBlock& block) {
    // PCM left over from a frame that overflowed the last block goes first, and nothing new is
    // decoded in this call.
    if (flac_.HasPending()) {
        block.free -=
            static_cast<std::int32_t>(flac_.Take(block.Next(), static_cast<std::size_t>(block.free)));
        return FillStep::Continue;
    }
    // A frame that fits goes straight into the block; a larger one is taken in parts.
    std::size_t written = 0;
    switch (flac_.Decode(block.Next(), static_cast<std::size_t>(block.free), &written)) {
        case FlacStream::Step::Frame:
            break;
        case FlacStream::Step::End:
            return FillStep::End;
        case FlacStream::Step::Failed:
            return FillStep::Failed;
    }
    block.free -= static_cast<std::int32_t>(written);
    // Whatever the frame had beyond the block's room is taken now, up to the block's free bytes.
    if (flac_.HasPending()) {
        block.free -=
            static_cast<std::int32_t>(flac_.Take(block.Next(), static_cast<std::size_t>(block.free)));
    }
    return FillStep::Continue;
}
