// The WAV loops of the playback thread: PCM is read straight into the output blocks; other
// formats are read into a small buffer and converted into the blocks.
#include <algorithm>
#include <array>

#include "engine/PlayerEngine.h"

namespace {
constexpr DWORD kConvertInputBytes = 4096;
}

void PlayerEngine::RunWav() {
    const WAVEFORMATEX& out = wav_.Output();
    if (!OpenOutput(WavBlockSize(out), out.nChannels, static_cast<std::int32_t>(out.nSamplesPerSec),
                    out.wBitsPerSample)) {
        return;
    }
    if (wav_.PlaysDirect()) {
        RunWavPcm();
    } else {
        RunWavConverted();
    }
}

void PlayerEngine::RunWavPcm() {
    for (;;) {
        if (stopRequested_.load()) {
            FinishRun(false);
            return;
        }
        if (block_ == nullptr && !AcquireBlock()) {
            FinishRun(false);
            return;
        }
        decodeLock_.Acquire();
        if (flushPending_.load()) {
            Flush();
            decodeLock_.Release();
            continue;
        }
        const DWORD want = std::min<DWORD>(wav_.Remaining(), static_cast<DWORD>(blockSize_));
        DWORD got = 0;
        const bool ok = want > 0 && source_.Read(block_->lpData, want, &got);
        wav_.AddConsumed(got);
        const bool allRead = wav_.Remaining() == 0;
        decodeLock_.Release();

        if (!ok || got == 0) {
            if (FinishRun(true)) return;
            continue;  // a seek arrived during the drain
        }
        free_ = blockSize_ - static_cast<std::int32_t>(got);
        SendBlock(got);
        if (allRead) {
            if (FinishRun(true)) return;
        }
    }
}

void PlayerEngine::RunWavConverted() {
    std::array<std::uint8_t, kConvertInputBytes> input;
    // A file of many channels is converted into mixScratch_ and down-mixed into the block.
    const DownMix* mix = wav_.Mix();
    if (mix != nullptr) mixScratch_.resize(wav_.DecodedBytes(static_cast<DWORD>(blockSize_)));
    for (;;) {
        if (stopRequested_.load()) {
            FinishRun(false);
            return;
        }
        if (block_ == nullptr && !AcquireBlock()) {
            FinishRun(false);
            return;
        }
        decodeLock_.Acquire();
        if (flushPending_.load()) {
            Flush();
            decodeLock_.Release();
            continue;
        }
        // As many reads as the block holds: a block sent after one small read would shrink the
        // ring's duration by the ratio of the formats' sizes.
        DWORD fits = 0;
        const DWORD room = wav_.DecodedBytes(static_cast<DWORD>(free_));
        const MMRESULT sized = acmStreamSize(wav_.Stream(), room, &fits, ACM_STREAMSIZEF_DESTINATION);
        if (sized == ACMERR_NOTPOSSIBLE && free_ < blockSize_) {
            decodeLock_.Release();
            SendBlock(static_cast<DWORD>(blockSize_ - free_));  // not one more source block fits
            continue;
        }
        if (sized != MMSYSERR_NOERROR) {
            decodeLock_.Release();
            FinishRun(false);
            return;
        }
        const DWORD want = std::min({fits, wav_.Remaining(), kConvertInputBytes});
        DWORD got = 0;
        const bool ok = want > 0 && source_.Read(input.data(), want, &got);
        wav_.AddConsumed(got);
        const bool allRead = wav_.Remaining() == 0;
        decodeLock_.Release();

        if (!ok || got == 0) {
            if (FinishRun(true)) return;
            continue;
        }
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = input.data();
        header.cbSrcLength = got;
        BYTE* const into = reinterpret_cast<BYTE*>(block_->lpData) + (blockSize_ - free_);
        header.pbDst = mix != nullptr ? mixScratch_.data() : into;
        header.cbDstLength = room;
        // The last read also decodes a short final block.
        MMRESULT result = acmStreamPrepareHeader(wav_.Stream(), &header, 0);
        if (result == MMSYSERR_NOERROR) {
            result = acmStreamConvert(wav_.Stream(), &header, allRead ? ACM_STREAMCONVERTF_END : 0);
            if (mix != nullptr) {
                const std::size_t frames = header.cbDstLengthUsed / wav_.Decoded().nBlockAlign;
                mix->Mix(mixScratch_.data(), frames, into);
                free_ -= static_cast<std::int32_t>(frames * wav_.Output().nBlockAlign);
            } else {
                free_ -= static_cast<std::int32_t>(header.cbDstLengthUsed);
            }
            const MMRESULT unprepared = acmStreamUnprepareHeader(wav_.Stream(), &header, 0);
            if (result == MMSYSERR_NOERROR) result = unprepared;
        }
        if (result != MMSYSERR_NOERROR) {
            FinishRun(false);  // a conversion error cuts the run off
            return;
        }
        if (allRead) {
            if (FinishRun(true)) return;
        }
    }
}
