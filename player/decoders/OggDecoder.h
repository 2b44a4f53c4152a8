// Ogg Vorbis decoding over Tremor's file layer: 16-bit interleaved PCM on request, seeking by
// sample (page-accurate), length, stream parameters and a fixed set of Vorbis comments.
//
// Threads: Open, GetInfo and destruction run while no playback thread uses the decoder.
// ReadPcm, SeekSample, TellSample and TellByte run on one thread at a time (the engine's playback
// thread). TotalSamples, FindLanding and GetComments may run on another thread beside them: they
// read only what Open recorded and the page index, which is built once under its own guard, and
// never touch Tremor's decoding state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "decoders/OggComments.h"
#include "decoders/common/UniqueFd.h"

enum OggResult : int {
    OggOk = 0,              // PCM written; its byte count is in written
    OggBufferTooSmall = 1,  // fewer than OGG_MIN_READ bytes offered; nothing read
    OggEndOfStream = 2,     // nothing left until the next seek (or a link of another format)
    OggError = -2,          // no decoder, or Tremor reported an error (a hole included)
};

// ReadPcm needs room for this many bytes: the engine offers the free part of an output block.
constexpr int OGG_MIN_READ = 4096;

// A copy of the first fields of Tremor's vorbis_info; bitrates in bits per second as declared
// by the stream (0 or negative when unset).
struct OggStreamInfo {
    std::int32_t version;
    std::int32_t channels;
    std::int32_t rate;
    std::int32_t bitrateUpper;
    std::int32_t bitrateNominal;
    std::int32_t bitrateLower;
    std::int32_t bitrateWindow;
};

// Why Open refused a file.
struct OggOpenProblem {
    bool unsupported = false;  // a Vorbis stream of more than 8 channels or of an unknown version
    bool notVorbis = false;    // no Vorbis stream found: another codec's, or damaged pages
    std::int64_t offset = 0;   // how far the file had been read when it was given up
};

// A file its caller has opened already, with the bytes it has read from the start (as many as it
// read, none included): Open takes the descriptor over and reads none of those bytes again.
struct OggInput {
    UniqueFd fd;
    std::vector<std::uint8_t> head;
};

class OggDecoder {
public:
    // Opens a device path. Null for an empty path, a missing or unreadable file, a file that is
    // not Ogg Vorbis, or a stream of more than eight channels (the engine down-mixes 3 to 8 to
    // stereo); nothing stays open then.
    static std::unique_ptr<OggDecoder> Open(std::u16string_view devicePath,
                                            OggOpenProblem* problem = nullptr);
    // The same for an open file; the descriptor is closed with the decoder, or at once on a refusal.
    static std::unique_ptr<OggDecoder> Open(OggInput input, OggOpenProblem* problem = nullptr);
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Signed 16-bit little-endian interleaved PCM into buffer; at most one packet per call, so
    // fewer bytes than length are normal. written is set to 0 first. A chained link whose
    // channels or rate differ from the first link's is the end of the stream: what plays is
    // only the leading links of one format.
    OggResult ReadPcm(void* buffer, int length, int* written);
    // Repositions to the start of the page holding position (per-channel sample index). False
    // for a negative position, one beyond the total, or a failed seek: the position is kept.
    // Position 0 goes to the first link's start without reading the rest of the file.
    bool SeekSample(std::int64_t position);
    // Where SeekSample(position) lands (the sample index its next read returns), found without
    // moving the decoder. False where SeekSample would refuse position before its byte seek.
    bool FindLanding(std::int64_t position, std::int64_t& landing);
    // The index of the next sample ReadPcm returns.
    std::int64_t TellSample();
    // Length in samples of the leading links of the first link's format (what ReadPcm plays);
    // negative if the file is not seekable.
    std::int64_t TotalSamples() const;
    bool GetInfo(OggStreamInfo& info);
    // The byte offset of the next read in the file.
    std::int64_t TellByte();
    // How many pages the seek index holds: 0 until a seek needed it. Same thread as SeekSample.
    std::size_t IndexedPages() const;
    // The comments of the first link as read at Open.
    bool GetComments(OggComments& comments) const;

    struct State;  // Tremor's file state; callers cannot name it, so only Open constructs
    explicit OggDecoder(std::unique_ptr<State> state);

private:
    struct Landing {
        std::int64_t byteOffset;  // where the byte seek goes
        std::int64_t granule;     // the page's granule there, -1 for the link's start
        std::int64_t sample;      // the sample index the next read returns after the seek
    };
    bool Plan(std::int64_t position, Landing& landing);
    void SkipTo(std::int64_t to);

    std::unique_ptr<State> state_;
};
