/*
 * Plays Ogg Opus through OpusStream. Probe accepts heads whose first Ogg page starts Opus. Open
 * maps the stream's refusal onto an OpenFailure and fills in the format. Read hands each output
 * block to the stream. Rates and positions are in samples at OpusStream::kRate.
 */
#include "engine/OpusSource.h"

#include <algorithm>

#include "engine/OggCodecProbe.h"
#include "platform/text.h"

bool OpusSource::Probe(const SniffHead& head) { return ProbeOggCodec(head) == OggCodec::Opus; }

OpenFailure OpusSource::Open(LPCWSTR path, const SniffHead&) {
    OpusRefusal why;
    if (!opus_.Open(path, why)) {
        // Only a damaged stream carries the offset where it failed; the other refusals report 0,
        // and a kind not listed falls through to damaged.
        switch (why.kind) {
            case OpusRefusal::Kind::Unreadable:
                return {OpenError::Unreadable, SourceKind::OpusFile, 0};
            case OpusRefusal::Kind::Unsupported:
                return {OpenError::Unsupported, SourceKind::OpusFile, 0};
            case OpusRefusal::Kind::Damaged:
                break;
        }
        return {OpenError::Damaged, SourceKind::OpusFile, why.offset};
    }
    const OpusInfo& info = opus_.Info();
    format_.channels = opus_.OutputChannels();
    format_.sampleRate = OpusStream::kRate;
    format_.bitrate = static_cast<std::uint32_t>(std::max(info.bitrate, 0) / 1000);
    // The unsigned sample count is clamped so it fits the signed field.
    format_.totalSamples = static_cast<std::int64_t>(std::min<std::uint64_t>(info.totalSamples, INT64_MAX));
    return {};
}

OutputFormat OpusSource::Output() const {
    // Each block holds 4096 frames of the stream's output frame bytes.
    return {4096 * static_cast<std::int32_t>(opus_.OutputFrameBytes()),
            static_cast<std::int32_t>(format_.channels), static_cast<std::int32_t>(OpusStream::kRate), 16};
}

bool OpusSource::GetTrackInfo(TrackInfo& info) const {
    static const OggComments kNone{};
    // A stream without comments gives empty fields, and the call reports success either way.
    const OggComments& comments = opus_.Comments() != nullptr ? *opus_.Comments() : kNone;
    text::Copy(info.title, TRACK_FIELD_UNITS, comments.title);
    text::Copy(info.artist, TRACK_FIELD_UNITS, comments.artist);
    text::Copy(info.album, TRACK_FIELD_UNITS, comments.album);
    return true;
}

void OpusSource::Rewind() { opus_.Seek(0); }

bool OpusSource::Seek(std::int32_t ms, std::int64_t& frame) {
    // Negative milliseconds count as 0, so 2500 ms at 48 kHz becomes sample 120000; that target,
    // not a landing read back from the stream, is reported as the frame.
    const std::uint64_t target = static_cast<std::uint64_t>(std::max(ms, 0)) * OpusStream::kRate / 1000;
    if (!opus_.Seek(target)) return false;
    frame = static_cast<std::int64_t>(std::min<std::uint64_t>(target, INT64_MAX));
    return true;
}

FillStep OpusSource::Read(OutputBlock& block) {
    std::size_t written = 0;
    const OpusStream::Step step = opus_.Read(block.Next(), static_cast<std::size_t>(block.free), &written);
    block.free -= static_cast<std::int32_t>(written);
    switch (step) {
        case OpusStream::Step::Data:
            return FillStep::Continue;
        case OpusStream::Step::End:
            return FillStep::End;
        case OpusStream::Step::Failed:
            break;
    }
    return FillStep::Failed;
}
