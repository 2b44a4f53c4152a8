// The Ogg Opus kind: OpusStream decodes straight into the output blocks (through a small buffer
// when many channels are down-mixed), always at 48 kHz.
#pragma once

#include <memory>

#include "decoders/opus/OpusStream.h"
#include "engine/PlaybackSource.h"
#include "engine/SniffHead.h"

class OpusSource final : public PlaybackSource {
public:
    // An Ogg file whose first page starts Opus.
    static bool Probe(const SniffHead& head);
    static std::unique_ptr<PlaybackSource> Create() { return std::make_unique<OpusSource>(); }

    OpenFailure Open(LPCWSTR path, const SniffHead& head) override;
    const StreamFormat& Format() const override { return format_; }
    OutputFormat Output() const override;
    bool GetTrackInfo(TrackInfo& info) const override;
    void Rewind() override;
    bool Seek(std::int32_t ms, std::int64_t& frame) override;
    std::int32_t MinRoom() const override { return static_cast<std::int32_t>(opus_.OutputFrameBytes()); }
    FillStep Read(OutputBlock& block) override;

    const OpusStream& Stream() const { return opus_; }

private:
    OpusStream opus_;
    StreamFormat format_{};
};
