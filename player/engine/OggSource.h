// The Ogg Vorbis kind: Tremor's file layer through OggDecoder, decoding straight into the output
// blocks, with streams of 3 to 8 channels down-mixed to stereo on the way.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "decoders/DownMix.h"
#include "decoders/OggDecoder.h"
#include "engine/PlaybackSource.h"
#include "engine/SniffHead.h"

class OggSource final : public PlaybackSource {
public:
    static bool Probe(const SniffHead& head);
    static std::unique_ptr<PlaybackSource> Create() { return std::make_unique<OggSource>(); }

    OpenFailure Open(LPCWSTR path, const SniffHead& head) override;
    const StreamFormat& Format() const override { return format_; }
    OutputFormat Output() const override;
    bool GetTrackInfo(TrackInfo& info) const override;
    bool SeekTarget(std::int32_t ms, std::int64_t& frame) override;
    void Rewind() override;
    bool Seek(std::int32_t ms, std::int64_t& frame) override;
    std::int32_t MinRoom() const override { return OGG_MIN_READ; }
    FillStep Read(OutputBlock& block) override;

private:
    OggResult ReadPcm(std::uint8_t* into, int room, int* written);  // down-mixed when mix_ is set

    std::unique_ptr<OggDecoder> ogg_;
    std::optional<DownMix> mix_;  // a stream of 3 to 8 channels
    StreamFormat format_{};
    std::vector<std::uint8_t> mixScratch_;  // playback thread: decoded PCM before the down-mix
};
