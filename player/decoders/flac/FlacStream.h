// A FLAC stream (native, or FLAC in Ogg) through libFLAC's stream decoder over a FileSource,
// decoded one frame at a time into PCM of the output format: 1 or 2 channels in the container of
// their depth (8-bit unsigned, 16, 24 or 32-bit, the samples in its upper bits, as a WAV file
// plays), 3 to 8 channels as 16-bit (the top bits kept) down-mixed to stereo.
//
// Open checks what the stream says of itself against its frames: a STREAMINFO with impossible
// values, a first frame of another rate, channel count or depth, or a length the last frames
// contradict is a damaged file. A later frame that changes format ends the stream (never played
// wrong). A frame libFLAC finds damaged is left out (its CRC failed: libFLAC hands on silence
// of its length, so the timeline keeps).
//
// Threads: no lock. Open and the queries run while no other thread uses the stream; Decode,
// Take, Seek and the position on one thread at a time (the engine's DecodeLock keeps them apart).
#pragma once

#include <FLAC/stream_decoder.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "decoders/DownMix.h"
#include "decoders/OggComments.h"
#include "decoders/common/FileSource.h"

struct FlacRefusal {
    enum class Kind { NotFlac, Unreadable, Damaged, Unsupported } kind = Kind::Damaged;
    std::int64_t offset = 0;  // Damaged: where the stream was given up
};

struct FlacInfo {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;  // of the stream
    std::uint32_t bitsPerSample = 0;
    std::uint64_t totalSamples = 0;  // sample frames that play
    bool lengthMeasured = false;     // STREAMINFO left it unknown (or the file is cut short)
    bool inOgg = false;
    std::int64_t audioStart = 0;  // the first frame's byte offset (native) or 0
    std::int64_t fileSize = 0;
};

class FlacStream {
public:
    enum class Step { Frame, End, Failed };

    FlacStream() = default;
    FlacStream(const FlacStream&) = delete;
    FlacStream& operator=(const FlacStream&) = delete;

    // inOgg: the first Ogg page starts FLAC; otherwise native (ID3v2 tags before it skipped).
    bool Open(LPCWSTR path, bool inOgg, FlacRefusal& why);

    const FlacInfo& Info() const { return info_; }
    // The Vorbis comments as the player maps them; null when the stream has none.
    const OggComments* Comments() const { return comments_ ? &*comments_ : nullptr; }
    std::uint32_t OutputChannels() const { return mix_ ? 2 : info_.channels; }
    std::uint32_t OutputBits() const;
    std::uint32_t OutputFrameBytes() const { return OutputChannels() * OutputBits() / 8; }

    // Decodes the next frame (Frame; possibly nothing when libFLAC skipped damage), or says that
    // the stream ended or failed. The frame's PCM goes straight to out when all of it fits its
    // room (written is its bytes), else it becomes the pending PCM.
    Step Decode(std::uint8_t* out = nullptr, std::size_t room = 0, std::size_t* written = nullptr);
    bool HasPending() const { return pendingAt_ < pending_.size(); }
    // Moves whole output frames of the pending PCM into out (room bytes); returns the bytes.
    std::size_t Take(std::uint8_t* out, std::size_t room);
    // Positions at sample frame target (< the total), dropping the pending PCM; false leaves the
    // stream where it was.
    bool Seek(std::uint64_t target);
    // The sample frame the next Take starts with.
    std::uint64_t Position() const { return pendingSample_ + (pendingAt_ / OutputFrameBytes()); }

private:
    struct DecoderDelete {
        void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
    };

    static FLAC__StreamDecoderReadStatus ReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                      std::size_t* bytes, void* self);
    static FLAC__StreamDecoderSeekStatus SeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                      void* self);
    static FLAC__StreamDecoderTellStatus TellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                      void* self);
    static FLAC__StreamDecoderLengthStatus LengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                          void* self);
    static FLAC__bool EofCallback(const FLAC__StreamDecoder*, void* self);
    static FLAC__StreamDecoderWriteStatus WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                        const FLAC__int32* const buffer[], void* self);
    static void MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                 void* self);
    static void ErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    bool Refuse(FlacRefusal& why, FlacRefusal::Kind kind, std::int64_t offset);
    bool StreamInfoPlausible() const;
    bool MeasureLength(FlacRefusal& why);
    bool CountToEnd();
    void Convert(const FLAC__int32* const buffer[], std::uint32_t frames, std::uint8_t* out);

    FileSource file_;
    std::unique_ptr<FLAC__StreamDecoder, DecoderDelete> decoder_;
    FlacInfo info_;
    std::optional<FLAC__StreamMetadata_StreamInfo> streamInfo_;
    std::optional<OggComments> comments_;
    std::optional<DownMix> mix_;
    std::uint64_t declaredTotal_ = 0;  // STREAMINFO's, 0 when unknown
    bool counting_ = false;            // Open's count of a stream of unknown length: no PCM
    std::uint64_t counted_ = 0;
    bool formatChanged_ = false;  // a frame unlike STREAMINFO came: the stream ends there
    std::optional<FLAC__FrameHeader> firstFrame_;

    // The decoded PCM of the output format not yet taken, and the sample frame it starts at.
    std::vector<std::uint8_t> pending_;
    std::size_t pendingAt_ = 0;
    std::uint64_t pendingSample_ = 0;
    std::vector<std::uint8_t> mixInput_;  // many channels at 16 bits, before the down-mix
    // Where the frame Decode asks for may go instead, and how much went there.
    std::uint8_t* direct_ = nullptr;
    std::size_t directRoom_ = 0;
    std::size_t directWritten_ = 0;
};
