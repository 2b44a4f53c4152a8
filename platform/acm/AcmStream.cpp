// The conversion manager's stream API over the codec converters.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "acm/Converter.h"
#include "platform/acm.h"

// The object behind an HACMSTREAM handle. It is owned by the Streams set from acmStreamOpen until
// acmStreamClose takes it back.
struct PlatformAcmStream {
    std::unique_ptr<acm::Converter> converter;
    std::vector<std::uint8_t> pending;  // source bytes of an incomplete block
    std::vector<std::uint8_t> scratch;  // one block of PCM, for a block that ends short
};

namespace acm {

namespace {

// Open streams, so that a stale or foreign handle is answered, not followed.
std::mutex g_streamsMutex;
// The set holds raw pointers that open releases into it and close reclaims. Every access to it is
// made under g_streamsMutex.
std::set<PlatformAcmStream*>& Streams() {
    static std::set<PlatformAcmStream*> streams;
    return streams;
}

bool IsStream(HACMSTREAM s) {
    std::lock_guard<std::mutex> hold(g_streamsMutex);
    return s != nullptr && Streams().count(s) != 0;
}

constexpr int kMostChannels = 8;

// Zero channels, rate or block size are refused here, before any factory divides by them.
bool PlausibleBasics(const WAVEFORMATEX& src) {
    return src.nChannels >= 1 && src.nChannels <= kMostChannels && src.nSamplesPerSec > 0 &&
           src.nBlockAlign > 0;
}

bool IsLinear(WORD tag) {
    return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT || tag == WAVE_FORMAT_EXTENSIBLE;
}

}  // namespace

// Example: 2 channels with nBlockAlign 4 and 12 declared bits give a 16-bit container, so 16 is
// returned. A block align not divisible by the channel count, or a container wider than 32 bits,
// keeps the declared bits.
int ContainerBits(const WAVEFORMATEX& src) {
    if (src.nChannels == 0 || src.nBlockAlign % src.nChannels != 0) return src.wBitsPerSample;
    const int container = src.nBlockAlign / src.nChannels * 8;
    return src.wBitsPerSample < container && container <= 32 ? container : src.wBitsPerSample;
}

bool PcmPlaysAsItIs(const WAVEFORMATEX& src) {
    return src.wFormatTag == WAVE_FORMAT_PCM && src.nChannels <= 2;
}

// This is the single acceptance test. SuggestPcm and acmStreamOpen both go through it, so a format
// they accept always yields a converter.
std::unique_ptr<Converter> MakeConverter(const WAVEFORMATEX& src) {
    if (!PlausibleBasics(src)) return nullptr;
    // More than two channels only as linear samples; the codecs are mono or stereo.
    if (src.nChannels > 2 && !IsLinear(src.wFormatTag)) return nullptr;
    switch (src.wFormatTag) {
        case WAVE_FORMAT_PCM:
        case WAVE_FORMAT_IEEE_FLOAT:
        case WAVE_FORMAT_EXTENSIBLE:
            return MakeLinearConverter(src);
        case WAVE_FORMAT_MULAW:
        case WAVE_FORMAT_ALAW:
            return MakeG711Converter(src);
        case WAVE_FORMAT_IMA_ADPCM:
            return MakeImaAdpcmConverter(src);
        case WAVE_FORMAT_ADPCM:
            return MakeMsAdpcmConverter(src);
        case WAVE_FORMAT_GSM610:
            return MakeGsmConverter(src);
        default:
            return nullptr;
    }
}

bool SuggestPcm(const WAVEFORMATEX& src, WAVEFORMATEX& pcm) {
    // The converter is built only to learn whether the format is taken, and is discarded at once.
    if (!MakeConverter(src)) return false;
    pcm = WAVEFORMATEX{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = src.nChannels;
    pcm.nSamplesPerSec = src.nSamplesPerSec;
    if (PcmPlaysAsItIs(src)) {
        // Fewer valid bits than the container (12 in 2 bytes, 20 in 3) play as the container:
        // the samples are stored in its upper bits.
        pcm.wBitsPerSample = static_cast<WORD>(ContainerBits(src));
        pcm.nBlockAlign = src.nBlockAlign;
    } else {
        // Example: stereo IMA ADPCM at 22050 Hz becomes 16 bits with nBlockAlign 4 and
        // nAvgBytesPerSec 88200.
        pcm.wBitsPerSample = 16;
        pcm.nBlockAlign = static_cast<WORD>(src.nChannels * 2);
    }
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    return true;
}

}  // namespace acm

MMRESULT acmFormatSuggest(HACMDRIVER driver, const WAVEFORMATEX* src, WAVEFORMATEX* dst, DWORD cbDst,
                          DWORD flags) {
    if (driver != nullptr) return MMSYSERR_INVALHANDLE;
    // Only the built-in converters exist, so any driver handle is refused. Sixteen bytes, the size
    // of the fields through wBitsPerSample, is the smallest buffer taken.
    if (src == nullptr || dst == nullptr || cbDst < 16) return MMSYSERR_INVALPARAM;
    WAVEFORMATEX pcm;
    if (!acm::SuggestPcm(*src, pcm)) return ACMERR_NOTPOSSIBLE;
    // Each flag set demands that the caller's field already equal the suggestion; no other format
    // is searched for.
    if (((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && dst->wFormatTag != pcm.wFormatTag) ||
        ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && dst->nChannels != pcm.nChannels) ||
        ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && dst->nSamplesPerSec != pcm.nSamplesPerSec) ||
        ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && dst->wBitsPerSample != pcm.wBitsPerSample)) {
        return ACMERR_NOTPOSSIBLE;
    }
    // Copying is cut to cbDst, so cbSize is written only when the buffer has room for it.
    std::memcpy(dst, &pcm, std::min<std::size_t>(cbDst, sizeof pcm));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* src,
                       const WAVEFORMATEX* dst, WAVEFILTER* filter, DWORD_PTR callback,
                       DWORD_PTR /*instance*/, DWORD flags) {
    if (driver != nullptr) return MMSYSERR_INVALHANDLE;
    if (src == nullptr || dst == nullptr || filter != nullptr || callback != 0) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags & ACM_STREAMOPENF_ASYNC) return MMSYSERR_INVALFLAG;
    if (!(flags & ACM_STREAMOPENF_QUERY) && stream == nullptr) return MMSYSERR_INVALPARAM;
    WAVEFORMATEX pcm;
    if (!acm::SuggestPcm(*src, pcm)) return ACMERR_NOTPOSSIBLE;
    // The destination must equal the suggestion field for field, including nBlockAlign. Only a
    // format conversion exists, with no rate or channel change.
    if (dst->wFormatTag != pcm.wFormatTag || dst->nChannels != pcm.nChannels ||
        dst->nSamplesPerSec != pcm.nSamplesPerSec || dst->wBitsPerSample != pcm.wBitsPerSample ||
        dst->nBlockAlign != pcm.nBlockAlign) {
        return ACMERR_NOTPOSSIBLE;
    }
    // A query stops after validation, without creating a stream or touching *stream.
    if (flags & ACM_STREAMOPENF_QUERY) return MMSYSERR_NOERROR;
    auto s = std::make_unique<PlatformAcmStream>();
    // This is never null, because SuggestPcm just accepted the same src.
    s->converter = acm::MakeConverter(*src);
    // Scratch holds one fully decoded block. acmStreamConvert uses its size as the room a block
    // needs in the output.
    s->scratch.resize(static_cast<std::size_t>(s->converter->FramesPerBlock()) *
                      s->converter->OutFrameBytes());
    // The handle is published and ownership moves into the set under the lock, so IsStream never
    // sees a half-registered stream.
    std::lock_guard<std::mutex> hold(acm::g_streamsMutex);
    *stream = s.get();
    acm::Streams().insert(s.release());
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD /*flags*/) {
    std::unique_ptr<PlatformAcmStream> owned;
    {
        std::lock_guard<std::mutex> hold(acm::g_streamsMutex);
        auto it = acm::Streams().find(stream);
        if (stream == nullptr || it == acm::Streams().end()) return MMSYSERR_INVALHANDLE;
        // The stream is destroyed when owned goes out of scope, after the lock is released.
        owned.reset(*it);
        acm::Streams().erase(it);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, DWORD* output, DWORD flags) {
    if (!acm::IsStream(stream)) return MMSYSERR_INVALHANDLE;
    if (output == nullptr || flags > ACM_STREAMSIZEF_DESTINATION) return MMSYSERR_INVALPARAM;
    const acm::Converter& c = *stream->converter;
    const std::uint64_t blockPcm = static_cast<std::uint64_t>(c.FramesPerBlock()) * c.OutFrameBytes();
    if (flags == ACM_STREAMSIZEF_SOURCE) {
        // Only whole blocks count, including bytes pending from earlier calls. Example: 100
        // pending plus 2000 input with 1024-byte blocks give 2 blocks; a short tail adds nothing.
        std::uint64_t blocks = (stream->pending.size() + input) / c.BlockBytes();
        *output = static_cast<DWORD>(std::min<std::uint64_t>(blocks * blockPcm, 0xFFFFFFFFu));
        return MMSYSERR_NOERROR;
    }
    // For the destination, the output size is rounded down to whole decoded blocks, and pending
    // bytes are subtracted because they need not be sent again. A size below one block cannot be
    // filled.
    std::uint64_t blocks = input / blockPcm;
    if (blocks == 0) return ACMERR_NOTPOSSIBLE;
    std::uint64_t bytes = blocks * c.BlockBytes() - stream->pending.size();
    *output = static_cast<DWORD>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD /*flags*/) {
    if (!acm::IsStream(stream)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->cbStruct < sizeof(ACMSTREAMHEADER) ||
        (header->cbSrcLength > 0 && header->pbSrc == nullptr) ||
        (header->cbDstLength > 0 && header->pbDst == nullptr)) {
        return MMSYSERR_INVALPARAM;
    }
    // Preparing only validates the buffers and marks the header; nothing is copied or locked.
    header->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD /*flags*/) {
    if (!acm::IsStream(stream)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags) {
    if (!acm::IsStream(stream)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    acm::Converter& c = *stream->converter;
    std::vector<std::uint8_t>& pending = stream->pending;
    // START discards a partial block left from an earlier call.
    if (flags & ACM_STREAMCONVERTF_START) pending.clear();

    const std::size_t block = static_cast<std::size_t>(c.BlockBytes());
    const std::size_t blockPcm = stream->scratch.size();
    const std::uint8_t* src = header->pbSrc;
    std::size_t srcLeft = header->cbSrcLength;
    std::size_t used = 0;
    std::uint8_t* dst = header->pbDst;
    std::size_t dstLeft = header->cbDstLength;
    std::size_t written = 0;

    // First the block begun by an earlier call, then whole blocks straight from the source.
    while (dstLeft >= blockPcm) {
        if (!pending.empty()) {
            std::size_t take = std::min(block - pending.size(), srcLeft);
            pending.insert(pending.end(), src + used, src + used + take);
            used += take;
            srcLeft -= take;
            // The source ran out before the pending block filled. The bytes taken stay pending,
            // and all the source counts as used.
            if (pending.size() < block) break;
            std::size_t n = c.Decode(pending.data(), static_cast<int>(block), dst + written) *
                            static_cast<std::size_t>(c.OutFrameBytes());
            pending.clear();
            written += n;
            dstLeft -= n;
            continue;
        }
        if (srcLeft < block) break;
        std::size_t n = c.Decode(src + used, static_cast<int>(block), dst + written) *
                        static_cast<std::size_t>(c.OutFrameBytes());
        used += block;
        srcLeft -= block;
        written += n;
        dstLeft -= n;
    }
    // A tail shorter than a block is kept for the next call unless the caller wants whole
    // blocks only.
    if (pending.empty() && srcLeft > 0 && srcLeft < block && !(flags & ACM_STREAMCONVERTF_BLOCKALIGN)) {
        pending.assign(src + used, src + used + srcLeft);
        used += srcLeft;
        srcLeft = 0;
    }
    // The short last block is decoded into scratch first, because its output size is unknown in
    // advance. It is copied only if it fits; otherwise it stays pending for a later END call.
    if ((flags & ACM_STREAMCONVERTF_END) && !pending.empty() && srcLeft == 0) {
        std::size_t n = c.Decode(pending.data(), static_cast<int>(pending.size()), stream->scratch.data()) *
                        static_cast<std::size_t>(c.OutFrameBytes());
        if (n <= dstLeft) {
            std::memcpy(dst + written, stream->scratch.data(), n);
            written += n;
            pending.clear();
        }
    }
    header->cbSrcLengthUsed = static_cast<DWORD>(used);
    header->cbDstLengthUsed = static_cast<DWORD>(written);
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamReset(HACMSTREAM stream, DWORD /*flags*/) {
    if (!acm::IsStream(stream)) return MMSYSERR_INVALHANDLE;
    // Clears both the partial source bytes and the converter's carried state, so decoding restarts
    // cleanly at the new position.
    stream->pending.clear();
    stream->converter->Reset();
    return MMSYSERR_NOERROR;
}
