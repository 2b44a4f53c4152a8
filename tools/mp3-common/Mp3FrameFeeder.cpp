/*
 * Decodes a file with Mp3Decoder the way the player's input loop does. FeedMp3File reads up to
 * 32768 bytes at a time into a buffer that keeps unconsumed bytes at its front. FrameLoop::Run
 * decodes frames from that buffer into one output block sized by Mp3BlockSize, and sends the block
 * to the sink whenever the next frame's PCM might not fit. Calls go in order: OpenDecoder must
 * succeed before Run, and Finish flushes the last partial block and closes the decoder.
 */
#include "Mp3FrameFeeder.h"

#include <cstring>
#include <vector>

#include "decoders/Mp3Decoder.h"

namespace {

// The input buffer is kInputSize plus kGuard bytes, so the zero guard still fits after a full
// buffer at the end.
constexpr std::uint32_t kInputSize = 32768;
constexpr std::uint32_t kGuard = 8;  // libmad's MAD_BUFFER_GUARD

class FrameLoop {
public:
    FrameLoop(const MpegFrameHeader& format, PcmSink& sink, Mp3FeedStats& stats)
        : format_(format),
          sink_(sink),
          stats_(stats),
          block_(Mp3BlockSize(format)),
          free_(static_cast<std::uint32_t>(block_.size())) {}

    bool OpenDecoder() {
        decoder_.Open();
        return decoder_.IsOpen();
    }

    // Decodes what it can of buffer[0, length); returns the bytes consumed.
    std::uint32_t Run(const std::uint8_t* buffer, std::uint32_t length) {
        // Room one frame's 16-bit PCM needs. For example, 1152 samples times 2 channels times 2
        // bytes is 4608 bytes.
        const std::uint32_t frameBytes = 2u * format_.samplesPerFrame * format_.channels;
        std::uint32_t p = 0;
        for (;;) {
            if (free_ < frameBytes) SendBlock();
            // With fewer than 4 bytes a header cannot be read, so the bytes from p on are kept for
            // the next call.
            if (length - p < 4) return p;
            if (!IsPlausibleFrameStart(buffer + p)) {
                bool found = false;
                // The scan stops with at least 4 bytes left. When no header is found, those bytes
                // are kept, so a header split across two reads is found next time.
                while (p < length - 4) {
                    ++p;
                    MpegFrameHeader header;
                    if (ParseFrameHeader(ReadHeaderWord(buffer + p), header) && SameStream(header, format_)) {
                        found = true;
                        break;
                    }
                }
                if (!found) return p;
            }
            std::uint32_t produced = 0, consumed = 0;
            std::uint8_t* out = block_.data() + (block_.size() - free_);
            switch (decoder_.DecodeFrame(buffer + p, length - p, out, free_, &produced, &consumed, 16)) {
                case Mp3Ok:
                    p += consumed;
                    free_ -= produced;
                    stats_.pcmBytes += produced;
                    ++stats_.frames;
                    break;
                // Nothing is consumed, so the caller keeps the bytes from p and appends more.
                case Mp3NeedMoreData:
                    return p;
                case Mp3OutputTooSmall:
                    // A frame bigger than the stream's (a stray stereo frame in a mono stream) may not
                    // fit even an empty block: skip it rather than retry for ever.
                    if (free_ == block_.size()) {
                        ++p;
                    } else {
                        SendBlock();
                    }
                    break;
                // Error cases move on by one byte, and the next pass resynchronises. A fatal error
                // also resets the decoder.
                case Mp3RecoverableError:
                    ++stats_.recoverableErrors;
                    ++p;
                    break;
                case Mp3FatalError:
                    ++stats_.fatalErrors;
                    decoder_.Reset();
                    ++p;
                    break;
            }
        }
    }

    void Finish() {
        if (free_ < block_.size()) SendBlock();
        decoder_.Close();
    }

private:
    void SendBlock() {
        const std::size_t filled = block_.size() - free_;
        if (filled > 0) {
            sink_.Write(block_.data(), filled);
            ++stats_.blocks;
        }
        free_ = static_cast<std::uint32_t>(block_.size());
    }

    const MpegFrameHeader format_;
    PcmSink& sink_;
    Mp3FeedStats& stats_;
    Mp3Decoder decoder_;
    std::vector<std::uint8_t> block_;
    std::uint32_t free_;  // bytes still free in the block being filled
};

}  // namespace

// Example: stereo at 44100 Hz gives 2 * 2 * 1152 * 4 = 18432 bytes, four frames of 4608. At or
// below 11025 Hz there is no doubling.
std::uint32_t Mp3BlockSize(const MpegFrameHeader& format) {
    std::uint32_t size = 2u * static_cast<std::uint32_t>(format.channels) * 1152u;
    if (format.sampleRate > 11025) size *= 2;
    if (format.sampleRate > 22050) size *= 2;
    return size;
}

bool FeedMp3File(FileSource& file, const MpegFrameHeader& format, PcmSink& sink, Mp3FeedStats* stats) {
    Mp3FeedStats local;
    Mp3FeedStats& s = stats != nullptr ? *stats : local;
    // Stats start from zero even when the caller passes a used struct.
    s = {};
    FrameLoop loop(format, sink, s);
    if (!loop.OpenDecoder()) return false;

    std::vector<std::uint8_t> input(kInputSize + kGuard);
    std::uint32_t held = 0;
    for (;;) {
        DWORD got = 0;
        // New bytes go after the held ones. The loop ends on a read failure or a zero-byte read.
        if (!file.Read(input.data() + held, kInputSize - held, &got) || got == 0) break;
        held += got;
        const std::uint32_t used = loop.Run(input.data(), held);
        // The unconsumed tail can overlap its destination, hence memmove.
        std::memmove(input.data(), input.data() + used, held - used);
        held -= used;
    }
    // The end: what is left plus the guard, so that libmad takes the last frame.
    std::memset(input.data() + held, 0, kGuard);
    loop.Run(input.data(), held + kGuard);
    loop.Finish();
    return true;
}
