// The RIFF WAVE kind: the file through a FileSource and WavDecoder's open step, seek arithmetic
// and conversion stream. PCM of one or two channels is read straight into the output blocks;
// anything else is read into a small buffer and converted (and down-mixed) into them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "decoders/WavDecoder.h"
#include "decoders/common/FileSource.h"
#include "engine/PlaybackSource.h"
#include "engine/SniffHead.h"

class WavSource final : public PlaybackSource {
public:
    static constexpr DWORD kConvertInputBytes = 4096;

    static bool Probe(const SniffHead& head);
    static std::unique_ptr<PlaybackSource> Create() { return std::make_unique<WavSource>(); }

    OpenFailure Open(LPCWSTR path, const SniffHead& head) override;
    const StreamFormat& Format() const override { return format_; }
    OutputFormat Output() const override;
    bool GetTrackInfo(TrackInfo&) const override { return false; }
    bool SeekTarget(std::int32_t ms, std::int64_t& frame) override {
        frame = wav_.TargetFrame(ms);
        return true;
    }
    void Rewind() override;
    bool Seek(std::int32_t ms, std::int64_t& frame) override;
    bool StartRun(std::int32_t blockSize) override;
    FillStep Read(OutputBlock& block) override;
    FillStep Decode(OutputBlock& block, const std::atomic<bool>& stop) override;
    void Flush() override;

private:
    FillStep ReadDirect(OutputBlock& block);
    FillStep ReadConverted(OutputBlock& block);

    FileSource file_;
    WavDecoder wav_;
    StreamFormat format_{};

    // Playback thread: one read of the source waiting for its conversion.
    std::array<std::uint8_t, kConvertInputBytes> input_{};
    DWORD inputBytes_ = 0;
    DWORD room_ = 0;                        // the decoded bytes the block's free part takes
    bool allRead_ = false;                  // that read took the last bytes of the data
    std::vector<std::uint8_t> mixScratch_;  // converted PCM of many channels, before the down-mix
};
