// The Ogg Vorbis loop of the playback thread: Tremor decodes straight into the output blocks.
#include "engine/PlayerEngine.h"

namespace {

// Block bytes by rate: 4096 up to 11025 Hz, 8192 up to 22050 Hz and 16384 above that, so 44100 Hz
// gets 16384.
std::int32_t OggBlockSize(std::uint32_t rate) {
    std::int32_t size = 4096;
    if (rate > 11025) size *= 2;
    if (rate > 22050) size *= 2;
    return size;
}

}  // namespace

OggResult PlayerEngine::ReadOggPcm(char* into, int room, int* written) {
    if (!oggMix_) return ogg_->ReadPcm(into, room, written);
    // Decoded into mixScratch_ as many whole frames as fit the room once down-mixed.
    *written = 0;
    if (room < OGG_MIN_READ) return OggBufferTooSmall;
    const int frameBytes = oggMix_->Channels() * 2;
    // room / 4 is the number of stereo 16-bit frames the block can take; with 8192 bytes of room
    // and 6 channels that is 2048 frames, so want is 2048 * 12 = 24576 decoded bytes.
    const int want = room / 4 * frameBytes;
    if (mixScratch_.size() < static_cast<std::size_t>(want))
        mixScratch_.resize(static_cast<std::size_t>(want));
    int got = 0;
    const OggResult result = ogg_->ReadPcm(mixScratch_.data(), want, &got);
    // A partial frame at the end of got is dropped, and written counts only the 4 bytes per frame
    // that the mix produced.
    const int frames = got / frameBytes;
    oggMix_->Mix(mixScratch_.data(), static_cast<std::size_t>(frames), reinterpret_cast<std::uint8_t*>(into));
    *written = frames * 4;
    return result;
}

void PlayerEngine::RunOgg() {
    if (!OpenOutput(OggBlockSize(sampleRate_), static_cast<std::int32_t>(channels_),
                    static_cast<std::int32_t>(sampleRate_), 16)) {
        return;
    }
    for (;;) {
        if (stopRequested_.load()) {
            FinishRun(false);
            return;
        }
        // When less than OGG_MIN_READ is left, the block is sent with the bytes filled so far, and
        // a new one is taken.
        if (block_ == nullptr || free_ < OGG_MIN_READ) {
            if (block_ != nullptr) SendBlock(static_cast<DWORD>(blockSize_ - free_));
            if (!AcquireBlock()) {
                FinishRun(false);
                return;
            }
            if (flushPending_.load()) continue;
        }
        decodeLock_.Acquire();
        // This is checked again once decodeLock_ is held, so a flush found here runs under that
        // lock in place of the read.
        if (flushPending_.load()) {
            Flush();
            decodeLock_.Release();
            continue;
        }
        int written = 0;
        const OggResult result = ReadOggPcm(block_->lpData + (blockSize_ - free_), free_, &written);
        free_ -= written;
        decodeLock_.Release();

        if (result == OggOk || result == OggBufferTooSmall) continue;
        if (result == OggEndOfStream) {
            // If FinishRun(true) returns false, a seek arrived during the drain, and the loop goes
            // on decoding from it.
            if (FinishRun(true)) return;
            continue;
        }
        FinishRun(false);  // a decoding error (a hole included) cuts the run off
        return;
    }
}
