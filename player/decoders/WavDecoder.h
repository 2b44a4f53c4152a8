// RIFF WAVE files: the open step that finds the format and the audio data, the conversion
// stream to linear PCM, and the seek arithmetic. The engine's playback thread runs the read
// loop itself (its WAV source) through the members here.
//
// Threads: Open and Release run on the engine caller's thread while no playback thread exists.
// Seek and the reads run on the playback thread: consumed and the conversion stream are its.
// TargetFrame reads only the formats Open recorded, so it may run beside them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "decoders/DownMix.h"
#include "decoders/common/FileSource.h"
#include "platform/acm.h"
#include "platform/wave.h"

// What the engine takes over from a successful open.
struct WavOpenResult {
    std::uint32_t totalSamples;
    std::uint32_t channels;    // of the output format
    std::uint32_t sampleRate;  // of the output format
    std::uint32_t bitrate;     // kbps, from the source's average bytes per second
};

// Why Open refused a RIFF WAVE file.
struct WavRefusal {
    bool unsupported = false;  // a format the player cannot play (no converter, too large a block)
    std::int64_t offset = 0;   // the chunk, or how far the search went, where it was given up
};

// Bytes of an output block for a WAV output format (the engine's ring blocks).
std::int32_t WavBlockSize(const WAVEFORMATEX& output);

class WavDecoder {
public:
    WavDecoder() = default;
    ~WavDecoder() { Release(); }
    WavDecoder(const WavDecoder&) = delete;
    WavDecoder& operator=(const WavDecoder&) = delete;

    // Parses the open file. False, with nothing kept, for anything but a RIFF WAVE file with a
    // usable fmt chunk (channels, rate, block align and, where divided by, bits and average
    // bytes per second not 0; block align at most 4096) in a format the conversion manager
    // takes, and a data chunk. The file position is left unspecified.
    bool Open(FileSource& file, WavOpenResult& result);
    // Why the last Open failed.
    const WavRefusal& Refusal() const { return refusal_; }
    // Frees both formats, closes the conversion stream, zeroes offset, length and consumed.
    void Release();
    bool IsOpen() const { return stream_ != nullptr; }

    bool IsPcm() const { return Source().wFormatTag == WAVE_FORMAT_PCM; }
    // Read straight into the output blocks: PCM of one or two channels.
    bool PlaysDirect() const { return IsPcm() && !mix_; }
    const WAVEFORMATEX& Source() const {
        return *reinterpret_cast<const WAVEFORMATEX*>(sourceFormat_.data());
    }
    // What the output device plays: stereo, 16 bits, for a file of 3 to 8 channels.
    const WAVEFORMATEX& Output() const { return output_; }
    // The conversion stream's PCM: the same as Output, or the file's channels before Mix.
    const WAVEFORMATEX& Decoded() const { return decoded_; }
    // The down-mix to stereo of a file of 3 to 8 channels; null otherwise.
    const DownMix* Mix() const { return mix_ ? &*mix_ : nullptr; }
    HACMSTREAM Stream() const { return stream_; }
    // The bytes of Decoded() PCM that give outputBytes of Output() PCM.
    DWORD DecodedBytes(DWORD outputBytes) const;

    std::int64_t DataOffset() const { return dataOffset_; }
    std::uint32_t DataLength() const { return dataLength_; }
    std::uint32_t Consumed() const { return consumed_; }
    std::uint32_t Remaining() const { return consumed_ < dataLength_ ? dataLength_ - consumed_ : 0; }
    void AddConsumed(std::uint32_t n) { consumed_ += n; }

    // Positions the file for ms (not below 0) on a frame (PCM) or block-align boundary, sets
    // consumed and resets the conversion stream; frame is the target sample frame. False when
    // the file seek fails. The caller commits (positionBase, flush, output reset).
    bool Seek(FileSource& file, std::int32_t ms, std::uint32_t& frame);
    // The sample frame Seek(ms) targets, without moving anything.
    std::uint32_t TargetFrame(std::int32_t ms) const {
        std::uint32_t frame = 0;
        SeekBytes(ms, frame);
        return frame;
    }

private:
    // The data bytes before the seek's target, and its frame.
    std::int64_t SeekBytes(std::int32_t ms, std::uint32_t& frame) const;
    struct Chunks;
    bool WalkChunks(FileSource& file, std::int64_t fileSize, Chunks& found);
    bool ScanChunks(FileSource& file, std::int64_t fileSize, Chunks& found);
    bool TakeFormat(FileSource& file, const Chunks& found);
    bool Refuse(bool unsupported, std::int64_t offset);

    std::vector<std::uint8_t> sourceFormat_ = std::vector<std::uint8_t>(sizeof(WAVEFORMATEX));
    WAVEFORMATEX output_{};
    WAVEFORMATEX decoded_{};
    std::optional<DownMix> mix_;
    HACMSTREAM stream_ = nullptr;
    std::int64_t dataOffset_ = 0;
    std::uint32_t dataLength_ = 0;
    std::uint32_t consumed_ = 0;
    WavRefusal refusal_;
};
