// The FLAC kind (native, or FLAC in Ogg): FlacStream decodes a frame per Read into its PCM of the
// output format, which Read then moves into the output blocks.
#pragma once

#include <memory>

#include "decoders/flac/FlacStream.h"
#include "engine/PlaybackSource.h"
#include "engine/SniffHead.h"

class FlacSource final : public PlaybackSource {
public:
    // "fLaC" after any ID3v2 tags (or tags running past the head), or an Ogg file whose first
    // page starts FLAC.
    static bool Probe(const SniffHead& head);
    // The native half of Probe: "fLaC" after any ID3v2 tags (or tags running past the head).
    static bool ProbeNative(const SniffHead& head);
    static std::unique_ptr<PlaybackSource> Create() { return std::make_unique<FlacSource>(); }

    OpenFailure Open(LPCWSTR path, const SniffHead& head) override;
    const StreamFormat& Format() const override { return format_; }
    OutputFormat Output() const override;
    bool GetTrackInfo(TrackInfo& info) const override;
    void Rewind() override;
    bool Seek(std::int32_t ms, std::int64_t& frame) override;
    std::int32_t MinRoom() const override { return static_cast<std::int32_t>(flac_.OutputFrameBytes()); }
    FillStep Read(OutputBlock& block) override;

    const FlacStream& Stream() const { return flac_; }

private:
    FlacStream flac_;
    StreamFormat format_{};
};
