/*
 * Plays a RIFF WAVE file, whose parsing, seeking and conversion choices live in wav_, while file_
 * supplies the bytes. Open parses the file and rewinds it to the start of its audio. Each fill
 * step then goes one of two ways. Where wav_ plays the data directly, Read copies file bytes
 * straight into the block. Otherwise Read takes one chunk of input into input_ and records room_,
 * inputBytes_ and allRead_, and the following Decode converts exactly that chunk through the ACM
 * stream, so the two calls must alternate.
 */
#include "engine/WavSource.h"

#include <algorithm>
#include <cstring>

bool WavSource::Probe(const SniffHead& head) {
    const std::vector<std::uint8_t>& b = head.bytes;
    // Only the two four-byte tags at offsets 0 and 8 are checked; the RIFF size field between them
    // is ignored.
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

OpenFailure WavSource::Open(LPCWSTR path, const SniffHead&) {
    WavOpenResult result{};
    if (!file_.Open(path)) return {OpenError::Unreadable, SourceKind::WaveFile, 0};
    // On refusal the file is closed again, so a failed Open leaves nothing open; the refusal's
    // offset is passed on as where the file was given up.
    if (!wav_.Open(file_, result)) {
        const WavRefusal why = wav_.Refusal();
        file_.Close();
        return {why.unsupported ? OpenError::Unsupported : OpenError::Damaged, SourceKind::WaveFile,
                why.offset};
    }
    format_.channels = result.channels;
    format_.sampleRate = result.sampleRate;
    format_.bitrate = result.bitrate;
    format_.totalSamples = result.totalSamples;
    Rewind();
    return {};
}

OutputFormat WavSource::Output() const {
    const WAVEFORMATEX& out = wav_.Output();
    return {WavBlockSize(out), out.nChannels, static_cast<std::int32_t>(out.nSamplesPerSec),
            out.wBitsPerSample};
}

void WavSource::Rewind() {
    std::uint32_t frame = 0;
    wav_.Seek(file_, 0, frame);
}

bool WavSource::Seek(std::int32_t ms, std::int64_t& frame) {
    std::uint32_t landed = 0;
    if (!wav_.Seek(file_, ms, landed)) return false;
    frame = landed;
    return true;
}

// Scratch space for the converter's output before down-mixing, sized for the decoded form of one
// whole block.
bool WavSource::StartRun(std::int32_t blockSize) {
    // A file of many channels is converted into mixScratch_ and down-mixed into the block.
    if (wav_.Mix() != nullptr) mixScratch_.resize(wav_.DecodedBytes(static_cast<DWORD>(blockSize)));
    return true;
}

void WavSource::Flush() {
    // The PCM formats have no conversion stream, so only converted formats drop stream state left
    // from before a seek.
    if (!wav_.IsPcm()) acmStreamReset(wav_.Stream(), 0);
}

FillStep WavSource::Read(OutputBlock& block) {
    return wav_.PlaysDirect() ? ReadDirect(block) : ReadConverted(block);
}

FillStep WavSource::ReadDirect(OutputBlock& block) {
    // One read per block, from the block's first byte.
    const DWORD want = std::min<DWORD>(wav_.Remaining(), static_cast<DWORD>(block.size));
    DWORD got = 0;
    const bool ok = want > 0 && file_.Read(block.data, want, &got);
    wav_.AddConsumed(got);
    // Nothing read, or a failed read, ends the run without touching block.free.
    if (!ok || got == 0) return FillStep::End;
    block.free = block.size - static_cast<std::int32_t>(got);
    // The end of the run sends the block first.
    return wav_.Remaining() == 0 ? FillStep::End : FillStep::BlockFull;
}

FillStep WavSource::ReadConverted(OutputBlock& block) {
    // As many reads as the block holds: a block sent after one small read would shrink the
    // ring's duration by the ratio of the formats' sizes.
    DWORD fits = 0;
    // room_ is the free output space expressed in the decoded format, so that the down-mix path
    // sizes the conversion by what it will shrink to.
    room_ = wav_.DecodedBytes(static_cast<DWORD>(block.free));
    const MMRESULT sized = acmStreamSize(wav_.Stream(), room_, &fits, ACM_STREAMSIZEF_DESTINATION);
    // When not even one source block's output fits, a partly filled block is sent; an empty block
    // that cannot fit one falls through to Failed.
    if (sized == ACMERR_NOTPOSSIBLE && block.free < block.size)
        return FillStep::BlockFull;  // not one more source block fits
    if (sized != MMSYSERR_NOERROR) return FillStep::Failed;
    const DWORD want = std::min({fits, wav_.Remaining(), kConvertInputBytes});
    DWORD got = 0;
    const bool ok = want > 0 && file_.Read(input_.data(), want, &got);
    wav_.AddConsumed(got);
    allRead_ = wav_.Remaining() == 0;
    inputBytes_ = got;
    if (!ok || got == 0) return FillStep::End;
    return FillStep::Decode;
}

FillStep WavSource::Decode(OutputBlock& block, const std::atomic<bool>&) {
    const DownMix* mix = wav_.Mix();
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = input_.data();
    header.cbSrcLength = inputBytes_;
    BYTE* const into = block.Next();
    header.pbDst = mix != nullptr ? mixScratch_.data() : into;
    header.cbDstLength = room_;
    // The last read also decodes a short final block.
    MMRESULT result = acmStreamPrepareHeader(wav_.Stream(), &header, 0);
    if (result == MMSYSERR_NOERROR) {
        result = acmStreamConvert(wav_.Stream(), &header, allRead_ ? ACM_STREAMCONVERTF_END : 0);
        if (mix != nullptr) {
            const std::size_t frames = header.cbDstLengthUsed / wav_.Decoded().nBlockAlign;
            mix->Mix(mixScratch_.data(), frames, into);
            // The block shrinks by the mixed frames at the output's frame size, not by the
            // converter's byte count.
            block.free -= static_cast<std::int32_t>(frames * wav_.Output().nBlockAlign);
        } else {
            block.free -= static_cast<std::int32_t>(header.cbDstLengthUsed);
        }
        const MMRESULT unprepared = acmStreamUnprepareHeader(wav_.Stream(), &header, 0);
        // An unprepare error is reported only when the conversion itself succeeded.
        if (result == MMSYSERR_NOERROR) result = unprepared;
    }
    if (result != MMSYSERR_NOERROR) return FillStep::Failed;  // a conversion error cuts the run off
    return allRead_ ? FillStep::End : FillStep::Continue;
}
