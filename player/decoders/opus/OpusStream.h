// An Ogg Opus stream through libopusfile over a FileSource: 48 kHz 16-bit PCM with the stream's
// pre-skip and end trimming and its output gain applied (the granule-derived length, exactly),
// 1 or 2 channels as they are, 3 to 8 (mapping family 1, Vorbis order) down-mixed to stereo.
// A chained file plays its links while they keep the first link's channel layout; the track
// ends at the first link that changes it, which is never played wrong. Dithering is off, so that
// the same file always gives the same PCM.
//
// Threads: no lock. Open and the queries run while no other thread uses the stream; Read and
// Seek on one thread at a time (the engine's DecodeLock keeps them apart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "decoders/DownMix.h"
#include "decoders/OggComments.h"
#include "decoders/common/FileSource.h"

struct OggOpusFile;

struct OpusRefusal {
    enum class Kind { Unreadable, Damaged, Unsupported } kind = Kind::Damaged;
    std::int64_t offset = 0;  // Damaged: where the stream was given up
};

struct OpusInfo {
    std::uint32_t channels = 0;  // of the stream
    std::uint32_t mappingFamily = 0;
    std::uint32_t inputRate = 0;  // what the encoder was given, for show only
    double outputGainDb = 0;
    std::uint32_t preSkip = 0;
    int links = 0;                   // that play
    int linksInFile = 0;             // all of the chain
    std::uint64_t totalSamples = 0;  // 48 kHz sample frames that play
    std::int32_t bitrate = 0;        // bits per second, over the links that play
};

class OpusStream {
public:
    static constexpr std::uint32_t kRate = 48000;

    OpusStream();
    ~OpusStream();
    OpusStream(const OpusStream&) = delete;
    OpusStream& operator=(const OpusStream&) = delete;

    bool Open(LPCWSTR path, OpusRefusal& why);

    const OpusInfo& Info() const { return info_; }
    const OggComments* Comments() const { return comments_ ? &*comments_ : nullptr; }
    std::uint32_t OutputChannels() const { return mix_ ? 2 : info_.channels; }
    std::uint32_t OutputFrameBytes() const { return OutputChannels() * 2; }

    enum class Step { Data, End, Failed };
    // Decodes into out (room bytes, at least one output frame) as many whole output frames as
    // fit of the next packet; written is their bytes. A hole in the data (lost or damaged pages)
    // is skipped; the end of the last link that plays is End.
    Step Read(std::uint8_t* out, std::size_t room, std::size_t* written);
    // Positions at 48 kHz sample frame target (< the total); false leaves the stream where it
    // was.
    bool Seek(std::uint64_t target);
    std::uint64_t Position() const;

private:
    struct FileDeleter {
        void operator()(OggOpusFile* f) const;
    };
    static int ReadCallback(void* self, unsigned char* ptr, int bytes);
    static int SeekCallback(void* self, std::int64_t offset, int whence);
    static std::int64_t TellCallback(void* self);

    FileSource file_;
    std::unique_ptr<OggOpusFile, FileDeleter> of_;
    OpusInfo info_;
    std::optional<OggComments> comments_;
    std::optional<DownMix> mix_;
    std::vector<std::int16_t> mixInput_;  // many channels before the down-mix
    int failures_ = 0;                    // holes in a row, to give up on a file of nothing else
};
