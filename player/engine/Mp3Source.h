// The MP3 kind: the file through a FileSource, the duration scan's stream record, libmad through
// Mp3Decoder, and the frame loop that decodes frame after frame straight into the output blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "decoders/Mp3Decoder.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3StreamInfo.h"
#include "engine/PlaybackSource.h"
#include "engine/SniffHead.h"

class Mp3Source final : public PlaybackSource {
public:
    static bool Probe(const SniffHead& head);
    static std::unique_ptr<PlaybackSource> Create() { return std::make_unique<Mp3Source>(); }

    OpenFailure Open(LPCWSTR path, const SniffHead& head) override;
    const StreamFormat& Format() const override { return format_; }
    OutputFormat Output() const override;
    bool GetTrackInfo(TrackInfo& info) const override;
    bool SeekTarget(std::int32_t ms, std::int64_t& frame) override;
    void Rewind() override;
    bool Seek(std::int32_t ms, std::int64_t& frame) override;
    bool StartRun(std::int32_t blockSize) override;
    void EndRun() override;
    FillStep Read(OutputBlock& block) override;
    FillStep Decode(OutputBlock& block, const std::atomic<bool>& stop) override;
    void Flush() override;

private:
    FillStep FinishDecode();

    FileSource file_;       // the playback thread's during a run
    FileSource seekProbe_;  // caller's thread only: SeekTarget's own reader, opened at its first use
    Mp3StreamInfo info_{};
    StreamFormat format_{};
    std::u16string path_;
    Mp3Decoder decoder_;  // playback thread only

    // Playback thread: the input buffer, the bytes it holds and the frame loop's place in them.
    std::vector<std::uint8_t> buffer_;
    std::size_t held_ = 0;
    bool guardGiven_ = false;   // the last bytes of the file went through the frame loop
    bool decoding_ = false;     // a frame loop over [pos_, length_) stopped for a full block
    bool guardDecode_ = false;  // that loop runs over the last bytes with the guard behind them
    std::size_t pos_ = 0;
    std::size_t length_ = 0;
    // Where the next read starts; reads stop at the end of the audio region (before an ID3v1
    // tag, or padding that follows the audio).
    std::int64_t readAt_ = 0;
};
