// The MP3 loop of the playback thread: file reads into an input buffer, and the frame loop that
// decodes frame after frame straight into the output blocks.
#include <cstring>
#include <new>
#include <vector>

#include "engine/PlayerEngine.h"

namespace {

constexpr std::size_t kInputBytes = 32768;
constexpr std::size_t kFallbackInputBytes = 2048;
// libmad decodes a frame only with this many bytes behind it (MAD_BUFFER_GUARD).
constexpr std::size_t kGuardBytes = 8;

std::int32_t Mp3BlockSize(std::uint32_t channels, std::uint32_t rate) {
    std::int32_t size = 2 * static_cast<std::int32_t>(channels) * 1152;
    if (rate > 11025) size *= 2;
    if (rate > 22050) size *= 2;
    return size;
}

}  // namespace

void PlayerEngine::RunMp3() {
    if (!OpenOutput(Mp3BlockSize(channels_, sampleRate_), static_cast<std::int32_t>(channels_),
                    static_cast<std::int32_t>(sampleRate_), 16)) {
        return;
    }
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(kInputBytes + kGuardBytes);
    } catch (const std::bad_alloc&) {
        try {
            buffer.resize(kFallbackInputBytes + kGuardBytes);
        } catch (const std::bad_alloc&) {
            FinishRun(false);
            return;
        }
    }
    const std::size_t capacity = buffer.size() - kGuardBytes;
    std::size_t held = 0;
    bool guardGiven = false;  // the last bytes of the file went through the frame loop

    for (;;) {
        if (stopRequested_.load()) {
            FinishRun(false);
            return;
        }
        decodeLock_.Acquire();
        if (flushPending_.load()) {
            Flush();
            held = 0;
            guardGiven = false;
            decodeLock_.Release();
            continue;
        }
        DWORD got = 0;
        const bool ok =
            held < capacity && source_.Read(buffer.data() + held, static_cast<DWORD>(capacity - held), &got);
        decodeLock_.Release();

        if (!ok || got == 0) {
            if (held > 0 && !guardGiven) {
                // End of the data: the last frame decodes only with the guard bytes behind it.
                std::memset(buffer.data() + held, 0, kGuardBytes);
                guardGiven = true;
                DecodeMp3Buffer(buffer.data(), held + kGuardBytes);
                held = 0;  // what is left is no whole frame and nothing more will come
                continue;
            }
            if (FinishRun(true)) return;
            continue;  // a seek arrived during the drain
        }
        guardGiven = false;
        held += got;
        const std::size_t used = DecodeMp3Buffer(buffer.data(), held);
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
    }
}

std::size_t PlayerEngine::DecodeMp3Buffer(const std::uint8_t* buffer, std::size_t length) {
    const std::int32_t framePcm = 2 * static_cast<std::int32_t>(samplesPerFrame_ * channels_);
    const MpegFrameHeader& stream = mp3Info_.format;
    std::size_t p = 0;
    while (!stopRequested_.load()) {
        if (block_ == nullptr || free_ < framePcm) {
            if (block_ != nullptr) SendBlock(static_cast<DWORD>(blockSize_ - free_));
            AcquireBlock();
            if (flushPending_.load() || stopRequested_.load() || block_ == nullptr) return p;
        }
        if (length - p < 4) return p;
        if (!IsPlausibleFrameStart(buffer + p)) {
            // Junk or a tag between frames: on to the next header of this stream.
            MpegFrameHeader header;
            while (p < length - 4 &&
                   !(ParseFrameHeader(ReadHeaderWord(buffer + p), header) && SameStream(header, stream))) {
                ++p;
            }
            if (p >= length - 4) return p;
        }
        std::uint32_t produced = 0, consumed = 0;
        auto* out = reinterpret_cast<std::uint8_t*>(block_->lpData) + (blockSize_ - free_);
        switch (mp3_.DecodeFrame(buffer + p, static_cast<std::uint32_t>(length - p), out,
                                 static_cast<std::uint32_t>(free_), &produced, &consumed, 16)) {
            case Mp3Ok:
                p += consumed;
                free_ -= static_cast<std::int32_t>(produced);
                break;
            case Mp3NeedMoreData:
                return p;
            case Mp3OutputTooSmall:
                if (free_ == blockSize_) {
                    // Not even an empty block holds it (the stream changed its format): skip it.
                    p += 1;
                    break;
                }
                SendBlock(static_cast<DWORD>(blockSize_ - free_));
                AcquireBlock();
                if (flushPending_.load() || stopRequested_.load() || block_ == nullptr) return p;
                break;
            case Mp3RecoverableError:
                p += 1;
                break;
            case Mp3FatalError:
                mp3_.Reset();
                p += 1;
                break;
        }
    }
    return p;
}
