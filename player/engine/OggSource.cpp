/*
 * Plays Ogg Vorbis through OggDecoder. Probe accepts any head that holds a capture pattern. Open
 * sorts a refusal into unsupported or damaged and sets up a stereo down-mix for wider streams.
 * Read fills each output block through ReadPcm. Seeking turns milliseconds into samples at the
 * stream's rate: SeekTarget only finds a landing, while Seek moves the decoder and reports where
 * it stands.
 */
#include "engine/OggSource.h"

#include "decoders/common/TrackTitle.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "platform/text.h"

bool OggSource::Probe(const SniffHead& head) {
    // Tremor takes the first page that starts within its first 64 KiB, junk before it or not.
    static constexpr char kCapture[] = {'O', 'g', 'g', 'S'};
    // Matches "OggS" anywhere in the head, not only at its first byte.
    return std::search(head.bytes.begin(), head.bytes.end(), std::begin(kCapture), std::end(kCapture)) !=
           head.bytes.end();
}

namespace {

// Whether the first whole page of the file starts a stream of another codec than Vorbis (Opus,
// FLAC, Theora in Ogg), as against pages too damaged to read.
bool StartsOtherCodec(const SniffHead& head) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool other = false;
    // The whole head goes to the framer in one buffer; with no page, or a first page that starts
    // no stream, the answer stays false.
    if (char* into = ogg_sync_buffer(&sync, static_cast<long>(head.bytes.size()))) {
        std::memcpy(into, head.bytes.data(), head.bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(head.bytes.size()));
        ogg_page page;
        int found = 0;
        while ((found = ogg_sync_pageout(&sync, &page)) < 0) {
        }
        if (found == 1 && ogg_page_bos(&page)) {
            ogg_stream_state stream;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_packet packet;
            static constexpr unsigned char kVorbisId[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
            if (ogg_stream_pagein(&stream, &page) == 0 && ogg_stream_packetout(&stream, &packet) == 1) {
                // A first packet that is shorter than the Vorbis identification header, or that
                // differs from it, counts as another codec.
                other = packet.bytes < static_cast<long>(sizeof kVorbisId) ||
                        std::memcmp(packet.packet, kVorbisId, sizeof kVorbisId) != 0;
            }
            ogg_stream_clear(&stream);
        }
    }
    ogg_sync_clear(&sync);
    return other;
}

}  // namespace

OpenFailure OggSource::Open(LPCWSTR path, const SniffHead& head) {
    OggOpenProblem problem{};
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(path, &problem);
    if (!ogg) {
        // A stream the decoder found not to be Vorbis is called unsupported only when the head's
        // first page starts another codec; otherwise it is damaged at the offset the decoder gave.
        const bool unsupported = problem.unsupported || (problem.notVorbis && StartsOtherCodec(head));
        return {unsupported ? OpenError::Unsupported : OpenError::Damaged, SourceKind::OggFile,
                problem.offset};
    }
    OggStreamInfo info{};
    // A stream with no samples, no info or no positive rate is damaged at the byte where the
    // decoder stands.
    if (ogg->TotalSamples() <= 0 || !ogg->GetInfo(info) || info.rate <= 0) {
        return {OpenError::Damaged, SourceKind::OggFile, ogg->TellByte()};
    }
    format_.channels = static_cast<std::uint32_t>(info.channels);
    if (info.channels > 2) {
        // Played down-mixed to stereo.
        mix_ = DownMix::ForVorbis(info.channels);
        // A channel count that DownMix has no layout for is refused as unsupported, at offset 0.
        if (!mix_) return {OpenError::Unsupported, SourceKind::OggFile, 0};
        format_.channels = 2;
    }
    format_.sampleRate = static_cast<std::uint32_t>(info.rate);
    // Nominal bitrate in kbit/s; a negative value is taken as 0.
    format_.bitrate = static_cast<std::uint32_t>(std::max(info.bitrateNominal, 0) / 1000);
    format_.totalSamples = ogg->TotalSamples();
    ogg_ = std::move(ogg);
    return {};
}

OutputFormat OggSource::Output() const {
    // These are the engine's Ogg block sizes: 16384 bytes above 22050 Hz, 8192 above 11025 Hz and
    // 4096 otherwise.
    std::int32_t size = 4096;
    if (format_.sampleRate > 11025) size *= 2;
    if (format_.sampleRate > 22050) size *= 2;
    return {size, static_cast<std::int32_t>(format_.channels), static_cast<std::int32_t>(format_.sampleRate),
            16};
}

bool OggSource::GetTrackInfo(TrackInfo& info) const {
    OggComments comments;
    if (!ogg_->GetComments(comments)) return false;
    CopyTrackField(comments.title, info.title);
    CopyTrackField(comments.artist, info.artist);
    CopyTrackField(comments.album, info.album);
    return true;
}

bool OggSource::SeekTarget(std::int32_t ms, std::int64_t& frame) {
    // Milliseconds become samples in 64 bits, so 1500 ms at 44100 Hz is sample 66150.
    return ogg_->FindLanding(std::int64_t{ms} * format_.sampleRate / 1000, frame);
}

void OggSource::Rewind() { ogg_->SeekSample(0); }

bool OggSource::Seek(std::int32_t ms, std::int64_t& frame) {
    if (!ogg_->SeekSample(std::int64_t{ms} * format_.sampleRate / 1000)) return false;
    // The frame reported is read back from the decoder, not the sample that was asked for.
    frame = ogg_->TellSample();
    return true;
}

OggResult OggSource::ReadPcm(std::uint8_t* into, int room, int* written) {
    if (!mix_) return ogg_->ReadPcm(into, room, written);
    // Decoded into mixScratch_ as many whole frames as fit the room once down-mixed.
    *written = 0;
    if (room < OGG_MIN_READ) return OggBufferTooSmall;
    const int frameBytes = mix_->Channels() * 2;
    // room / 4 stereo frames, times the stream's frame bytes: with 8192 bytes of room and 6
    // channels, up to 24576 bytes are decoded.
    const int want = room / 4 * frameBytes;
    if (mixScratch_.size() < static_cast<std::size_t>(want))
        mixScratch_.resize(static_cast<std::size_t>(want));
    int got = 0;
    const OggResult result = ogg_->ReadPcm(mixScratch_.data(), want, &got);
    // A partial frame at the end is left out of the mix and out of written.
    const int frames = got / frameBytes;
    mix_->Mix(mixScratch_.data(), static_cast<std::size_t>(frames), into);
    *written = frames * 4;
    return result;
}

FillStep OggSource::Read(OutputBlock& block) {
    int written = 0;
    const OggResult result = ReadPcm(block.Next(), block.free, &written);
    block.free -= written;
    switch (result) {
        case OggOk:
        case OggBufferTooSmall:
            // Too little room is not a failure: the run's loop sends the block once its room falls
            // under MinRoom.
            return FillStep::Continue;
        case OggEndOfStream:
            return FillStep::End;
        default:
            return FillStep::Failed;  // a decoding error (a hole included) cuts the run off
    }
}
