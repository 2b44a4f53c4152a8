// The format-conversion manager: converts compressed or non-16-bit WAV sample data to 16-bit
// linear PCM for the wave output device. Formats: IMA ADPCM (0x11), Microsoft ADPCM (0x2),
// GSM 6.10 in its WAV49 packing (0x31, mono), mu-law (0x7), A-law (0x6), all of 1 or 2
// channels; IEEE float (0x3, 32 and 64 bit) and WAVE_FORMAT_EXTENSIBLE holding integer PCM or
// float samples, of 1 to 8 channels. Plain PCM (0x1) of 1 or 2 channels converts only to
// itself, in its container's depth when it declares fewer valid bits (12 bits in 2 bytes play
// as 16); of 3 to 8 channels it converts to 16 bits.
//
// A stream converts whole source blocks (nBlockAlign bytes). Source bytes that do not complete
// a block are kept inside the stream and count as used; they are decoded once the block is
// complete, or, as far as they go, on a convert with ACM_STREAMCONVERTF_END. A convert decodes
// only the blocks whose PCM fits the destination; the others are left unused
// (cbSrcLengthUsed < cbSrcLength). acmStreamSize with ACM_STREAMSIZEF_DESTINATION answers the
// source bytes that, with what the stream keeps, fill at most the given destination; 0 blocks
// fitting answers ACMERR_NOTPOSSIBLE.
//
// Threads: any thread; one stream must not be used by two threads at once. Source formats are
// read as nFormatTag's layout with cbSize extra bytes behind the 18-byte WAVEFORMATEX: the
// caller guarantees those bytes are there.
#pragma once

#include "platform/types.h"
#include "platform/wave.h"

struct PlatformAcmDriver;
struct PlatformAcmStream;
using HACMDRIVER = PlatformAcmDriver*;  // always null: there is one built-in driver
using HACMSTREAM = PlatformAcmStream*;
struct WAVEFILTER;  // filters are not supported: pass null

constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_ALAW = 0x0006;
constexpr WORD WAVE_FORMAT_MULAW = 0x0007;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr WORD WAVE_FORMAT_GSM610 = 0x0031;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
constexpr MMRESULT ACMERR_BUSY = 513;
constexpr MMRESULT ACMERR_UNPREPARED = 514;

// acmFormatSuggest: which fields of the destination the caller fixed.
constexpr DWORD ACM_FORMATSUGGESTF_WFORMATTAG = 0x00010000u;
constexpr DWORD ACM_FORMATSUGGESTF_NCHANNELS = 0x00020000u;
constexpr DWORD ACM_FORMATSUGGESTF_NSAMPLESPERSEC = 0x00040000u;
constexpr DWORD ACM_FORMATSUGGESTF_WBITSPERSAMPLE = 0x00080000u;

constexpr DWORD ACM_STREAMOPENF_QUERY = 0x00000001u;
constexpr DWORD ACM_STREAMOPENF_ASYNC = 0x00000002u;  // refused: no callbacks
constexpr DWORD ACM_STREAMOPENF_NONREALTIME = 0x00000004u;

constexpr DWORD ACM_STREAMSIZEF_SOURCE = 0x00000000u;
constexpr DWORD ACM_STREAMSIZEF_DESTINATION = 0x00000001u;

constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004u;  // leave a partial block unused
constexpr DWORD ACM_STREAMCONVERTF_START = 0x00000010u;       // drop what the stream keeps first
constexpr DWORD ACM_STREAMCONVERTF_END = 0x00000020u;         // decode the kept partial block

constexpr DWORD ACMSTREAMHEADER_STATUSF_DONE = 0x00010000u;
constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000u;
constexpr DWORD ACMSTREAMHEADER_STATUSF_INQUEUE = 0x00100000u;

struct ACMSTREAMHEADER {
    DWORD cbStruct;  // sizeof(ACMSTREAMHEADER)
    DWORD fdwStatus;
    DWORD_PTR dwUser;
    BYTE* pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    DWORD_PTR dwSrcUser;
    BYTE* pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
    DWORD_PTR dwDstUser;
    DWORD dwReservedDriver[10];
};

// Fills dst (cbDst bytes, at least 16) with the PCM format src converts to: same channels and
// rate, 16 bits (plain PCM: itself). ACMERR_NOTPOSSIBLE for a format no converter takes, or when
// a field fixed by the flags differs from that answer.
MMRESULT acmFormatSuggest(HACMDRIVER driver, const WAVEFORMATEX* src, WAVEFORMATEX* dst, DWORD cbDst,
                          DWORD flags);
// Opens a stream from src to dst (dst must be what acmFormatSuggest answers). With
// ACM_STREAMOPENF_QUERY only checks and leaves *stream alone (stream may be null then).
MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* src,
                       const WAVEFORMATEX* dst, WAVEFILTER* filter, DWORD_PTR callback, DWORD_PTR instance,
                       DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
// SOURCE: input bytes -> the most PCM bytes they give. DESTINATION: PCM bytes -> source bytes
// (see above).
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, DWORD* output, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
// Synchronous; sets cbSrcLengthUsed, cbDstLengthUsed and STATUSF_DONE.
MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
// Drops the partial block the stream keeps and any history the codec carries (after a seek).
MMRESULT acmStreamReset(HACMSTREAM stream, DWORD flags);
