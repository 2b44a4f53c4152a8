// One kind of source the engine plays (MP3, Ogg Vorbis, RIFF WAVE), behind one interface: the
// engine opens and queries it on the caller's thread, and its playback thread positions it and
// fills output blocks from it through PlaybackRun.cpp's loop.
//
// Threads. The decoding state (file position, decoder, conversion stream, input buffers) belongs
// to the playback thread while a run exists, and to the caller's thread only while none does:
// - caller's thread, no run: Open, Format, Output and destruction;
// - caller's thread, beside a run: SeekTarget and GetTrackInfo, which touch only what Open made
//   (tables, format) or read through a reader of their own, never the decoding state;
// - playback thread: Rewind and Seek (when it commits a seek or rewind the caller recorded),
//   Output at a run's start, StartRun, MinRoom, Read, Decode, Flush and EndRun.
// No method of a source takes a lock of the engine's or needs one.
#pragma once

#include <atomic>
#include <cstdint>

#include "decoders/common/TrackInfo.h"
#include "engine/EngineTypes.h"
#include "engine/SniffHead.h"
#include "platform/types.h"

// What the format values of the engine (and GetFormatInfo) hold for the open source.
struct StreamFormat {
    std::uint32_t version = 0;  // MPEG only, as the frame fields
    std::uint32_t layer = 0;
    std::uint32_t channels = 0;  // of what the output plays
    std::uint32_t sampleRate = 0;
    std::uint32_t bitrate = 0;  // kbps
    std::uint32_t frameLength = 0;
    std::uint32_t samplesPerFrame = 0;
    std::int64_t totalSamples = 0;  // sample frames
};

// What the output device is opened with for a run.
struct OutputFormat {
    std::int32_t blockSize;
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t bits;
};

// The output block being filled: its bytes, its size and how many of them are still free.
struct OutputBlock {
    std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    std::int32_t free = 0;
    std::uint8_t* Next() const { return data + (size - free); }
};

// What one fill step asks of the run loop next.
enum class FillStep {
    Continue,   // the next pass
    Decode,     // Read took input: call Decode outside the lock
    BlockFull,  // send the block with its filled bytes, then the next pass
    End,        // the end of the data: the run drains
    Failed,     // the run ends at once, without draining
};

class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;

    // Opens path (device path), already claimed by the kind's probe on its first bytes head,
    // and positions it at the start of its audio. An OpenError other than None leaves nothing
    // open; offset is where a damaged file was given up.
    virtual OpenFailure Open(LPCWSTR path, const SniffHead& head) = 0;
    virtual const StreamFormat& Format() const = 0;
    virtual OutputFormat Output() const = 0;
    // False with the record unchanged when the kind has no tags.
    virtual bool GetTrackInfo(TrackInfo& info) const = 0;

    // Caller's thread, beside a run: whether Seek(ms) can position the source (0 <= ms < the
    // duration), and frame, the sample frame it will land on. Moves nothing. The default counts
    // ms at the stream's rate.
    virtual bool SeekTarget(std::int32_t ms, std::int64_t& frame) {
        frame = std::int64_t{ms} * Format().sampleRate / 1000;
        return true;
    }

    // Playback thread: back to the start of the audio (a run's end and Stop ask for it).
    virtual void Rewind() = 0;
    // Playback thread: positions for ms, accepted by SeekTarget before; frame is the sample
    // frame it landed on. False leaves the position unspecified.
    virtual bool Seek(std::int32_t ms, std::int64_t& frame) = 0;

    // Playback thread, at the start of a run (after the device opened for blocks of blockSize)
    // and at its end.
    virtual bool StartRun(std::int32_t blockSize) {
        (void)blockSize;
        return true;
    }
    virtual void EndRun() {}
    // A block with fewer free bytes than this is sent before the next read.
    virtual std::int32_t MinRoom() const { return 0; }
    // The part of a fill step that reads the file or the decoder state a seek moves.
    virtual FillStep Read(OutputBlock& block) = 0;
    // The part that needs no lock (decoding what Read took); stop cuts it short.
    virtual FillStep Decode(OutputBlock& block, const std::atomic<bool>& stop) {
        (void)block;
        (void)stop;
        return FillStep::Continue;
    }
    // Drops what the source holds from before a seek.
    virtual void Flush() {}
};
