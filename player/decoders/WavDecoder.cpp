#include "decoders/WavDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t FourCc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}
constexpr std::uint32_t kRiff = FourCc("RIFF");
constexpr std::uint32_t kWave = FourCc("WAVE");
constexpr std::uint32_t kFmt = FourCc("fmt ");
constexpr std::uint32_t kFact = FourCc("fact");
constexpr std::uint32_t kData = FourCc("data");

// A fmt chunk beyond this is no format any converter reads; refusing it bounds the allocation.
constexpr std::uint32_t kLargestFormat = 65536;
constexpr std::int32_t kLargestBlockAlign = 4096;
// Real files hold a handful of chunks; a walk through more is a broken file and goes to the scan.
constexpr int kMostChunks = 4096;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool ReadAt(FileSource& file, std::int64_t offset, void* buffer, DWORD count, DWORD* got = nullptr) {
    if (file.Seek(offset, FILE_BEGIN) != offset) return false;
    DWORD n = 0;
    if (!file.Read(buffer, count, &n)) return false;
    if (got != nullptr) {
        *got = n;
        return true;
    }
    return n == count;
}

bool ReadWord(FileSource& file, std::int64_t offset, std::uint32_t& word) {
    std::uint8_t b[4];
    if (!ReadAt(file, offset, b, 4)) return false;
    word = Le32(b);
    return true;
}

}  // namespace

struct WavDecoder::Chunks {
    std::int64_t fmtOffset = -1;  // contents
    std::uint32_t fmtSize = 0;
    bool hasFact = false;
    std::uint32_t factSamples = 0;
    std::int64_t dataOffset = -1;  // contents
    std::uint64_t dataSize = 0;
};

DWORD WavDecoder::DecodedBytes(DWORD outputBytes) const {
    if (!mix_) return outputBytes;
    return outputBytes / output_.nBlockAlign * decoded_.nBlockAlign;
}

std::int32_t WavBlockSize(const WAVEFORMATEX& output) {
    std::int32_t size = 1024;
    if (output.nSamplesPerSec > 11025) size *= 2;
    if (output.nSamplesPerSec > 22050) size *= 2;
    if (output.nChannels > 1) size *= 2;
    if (output.wBitsPerSample > 8) size *= 2;
    // A whole number of frames (24-bit PCM has frames of 3 or 6 bytes).
    if (output.nBlockAlign > 0 && size >= output.nBlockAlign) size -= size % output.nBlockAlign;
    return size;
}

// Chunk by chunk by their sizes (odd sizes padded by one byte), from the first chunk on. Fails
// when the sizes lead nowhere: no fmt, or no data chunk before they run off the file.
bool WavDecoder::WalkChunks(FileSource& file, std::int64_t fileSize, Chunks& found) {
    std::int64_t zeroData = -1;  // contents of a data chunk of size 0
    std::int64_t pos = 12;
    for (int chunk = 0; chunk < kMostChunks && pos + 8 <= fileSize; ++chunk) {
        std::uint8_t header[8];
        if (!ReadAt(file, pos, header, 8)) break;
        const std::uint32_t id = Le32(header);
        const std::uint32_t size = Le32(header + 4);
        const std::int64_t contents = pos + 8;
        if (id == kFmt && found.fmtOffset < 0) {
            found.fmtOffset = contents;
            found.fmtSize = size;
        } else if (id == kFact && size >= 4 && !found.hasFact) {
            found.hasFact = ReadWord(file, contents, found.factSamples);
        } else if (id == kData) {
            if (size != 0) {
                found.dataOffset = contents;
                found.dataSize = size;
                break;
            }
            if (zeroData < 0) zeroData = contents;
        }
        pos = contents + size + (size & 1);
    }
    if (found.dataOffset < 0 && zeroData >= 0) {
        found.dataOffset = zeroData;  // runs to the end of the file
        found.dataSize = static_cast<std::uint64_t>(fileSize - zeroData);
    }
    return found.fmtOffset >= 0 && found.dataOffset >= 0;
}

// For files whose chunk sizes are broken: fmt right after "WAVE", an optional fact chunk, and
// then a byte-by-byte search for "data".
bool WavDecoder::ScanChunks(FileSource& file, std::int64_t fileSize, Chunks& found) {
    found = Chunks{};
    std::uint32_t word = 0;
    if (!ReadWord(file, 12, word) || word != kFmt || !ReadWord(file, 16, found.fmtSize)) return false;
    found.fmtOffset = 20;
    std::int64_t pos = 20 + static_cast<std::int64_t>(found.fmtSize);
    if (!ReadWord(file, pos, word)) return false;
    if (word == kFact) {
        std::uint32_t size = 0;
        if (!ReadWord(file, pos + 4, size) || size != 4 || !ReadWord(file, pos + 8, found.factSamples)) {
            return false;
        }
        found.hasFact = true;
        pos += 12;
    }
    std::int64_t zeroData = -1;
    std::array<std::uint8_t, 4096> buffer;
    while (pos + 4 <= fileSize) {
        DWORD got = 0;
        if (!ReadAt(file, pos, buffer.data(), buffer.size(), &got) || got < 4) break;
        std::int64_t hit = -1;
        for (DWORD i = 0; i + 4 <= got; ++i) {
            if (Le32(&buffer[i]) == kData) {
                hit = pos + i;
                break;
            }
        }
        if (hit < 0) {
            pos += got - 3;
            continue;
        }
        std::uint32_t size = 0;
        if (!ReadWord(file, hit + 4, size)) break;
        if (size != 0) {
            found.dataOffset = hit + 8;
            found.dataSize = size;
            return true;
        }
        if (zeroData < 0) zeroData = hit + 8;
        pos = hit + 5;
    }
    if (zeroData < 0) return false;
    found.dataOffset = zeroData;
    found.dataSize = static_cast<std::uint64_t>(fileSize - zeroData);
    return true;
}

bool WavDecoder::Refuse(bool unsupported, std::int64_t offset) {
    refusal_ = {unsupported, offset};
    return false;
}

bool WavDecoder::TakeFormat(FileSource& file, const Chunks& found) {
    const std::int64_t at = found.fmtOffset;
    if (found.fmtSize < 16 || found.fmtSize > kLargestFormat) return Refuse(false, at);
    std::vector<std::uint8_t> format(found.fmtSize);
    DWORD got = 0;
    if (!ReadAt(file, found.fmtOffset, format.data(), found.fmtSize, &got) || got < 16)
        return Refuse(false, at);
    // Keep the 18-byte structure whole, and its cbSize within what the chunk really holds, so
    // that the converters never read past the buffer.
    format.resize(std::max<std::size_t>(got, sizeof(WAVEFORMATEX)));
    WAVEFORMATEX f;
    std::memcpy(&f, format.data(), sizeof f);
    f.cbSize = got < sizeof(WAVEFORMATEX) || f.wFormatTag == WAVE_FORMAT_PCM
                   ? 0
                   : static_cast<WORD>(std::min<std::size_t>(f.cbSize, got - sizeof(WAVEFORMATEX)));
    std::memcpy(format.data(), &f, sizeof f);

    // Fields that the sample count and the seek divide by must not be 0.
    if (f.nChannels == 0 || f.nSamplesPerSec == 0 || f.nBlockAlign == 0) return Refuse(false, at);
    if (f.nBlockAlign > kLargestBlockAlign) return Refuse(true, at);
    if (f.wFormatTag == WAVE_FORMAT_PCM ? f.wBitsPerSample == 0 : f.nAvgBytesPerSec == 0)
        return Refuse(false, at);

    // The whole chunk, extra bytes included, is what a converter reads.
    WAVEFORMATEX output{};
    output.wFormatTag = WAVE_FORMAT_PCM;
    if (acmFormatSuggest(nullptr, reinterpret_cast<const WAVEFORMATEX*>(format.data()), &output,
                         sizeof output, ACM_FORMATSUGGESTF_WFORMATTAG) != MMSYSERR_NOERROR) {
        return Refuse(true, at);
    }
    if (f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels <= 2) {
        const WORD container = output.wBitsPerSample;
        output = f;  // played as it is, in its container's depth
        output.wBitsPerSample = container;
    }
    decoded_ = output;
    if (f.nChannels > 2) {
        // Many channels play down-mixed to stereo: the speakers named by an extensible
        // format's channel mask, or the default order.
        std::uint32_t mask = 0;
        if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && f.cbSize >= 6) {
            mask = Le32(format.data() + sizeof(WAVEFORMATEX) + 2);
        }
        mix_ = DownMix::ForWave(f.nChannels, mask);
        if (!mix_ || output.wBitsPerSample != 16) return Refuse(true, at);
        output.nChannels = 2;
        output.nBlockAlign = 4;
        output.nAvgBytesPerSec = output.nSamplesPerSec * 4;
    }
    sourceFormat_ = std::move(format);
    output_ = output;
    return true;
}

bool WavDecoder::Open(FileSource& file, WavOpenResult& result) {
    Release();
    refusal_ = WavRefusal{};
    const std::int64_t fileSize = file.Size();
    std::uint32_t riff = 0, form = 0;
    if (!ReadWord(file, 0, riff) || riff != kRiff || !ReadWord(file, 8, form) || form != kWave) return false;

    Chunks found;
    // Neither search found both chunks before the end of the file.
    if (!WalkChunks(file, fileSize, found) && !ScanChunks(file, fileSize, found))
        return Refuse(false, fileSize);
    if (!TakeFormat(file, found)) {
        Release();
        return false;
    }
    const WAVEFORMATEX& src = Source();
    dataOffset_ = found.dataOffset;
    // A data chunk longer than the file ends with the file.
    std::uint64_t length =
        std::min<std::uint64_t>(found.dataSize, static_cast<std::uint64_t>(fileSize - dataOffset_));
    dataLength_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFFFFFFu));

    std::uint64_t total;
    if (src.wFormatTag == WAVE_FORMAT_PCM) {
        total = dataLength_ / src.nBlockAlign;
    } else if (found.hasFact) {
        total = found.factSamples;
    } else {
        total = std::uint64_t(dataLength_ / src.nAvgBytesPerSec) * src.nSamplesPerSec;  // whole seconds
    }
    result.totalSamples = static_cast<std::uint32_t>(total);
    result.channels = output_.nChannels;
    result.sampleRate = output_.nSamplesPerSec;
    result.bitrate = static_cast<std::uint32_t>(std::uint64_t(src.nAvgBytesPerSec) * 8 / 1000);

    if (acmStreamOpen(&stream_, nullptr, &src, &decoded_, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
        MMSYSERR_NOERROR) {
        stream_ = nullptr;
        Release();
        return Refuse(true, found.fmtOffset);
    }
    // The playback loop converts into one output block at a time: a format whose single block
    // of source does not fit an output block could never be played.
    DWORD sourceBytes = 0;
    if (acmStreamSize(stream_, DecodedBytes(static_cast<DWORD>(WavBlockSize(output_))), &sourceBytes,
                      ACM_STREAMSIZEF_DESTINATION) != MMSYSERR_NOERROR ||
        sourceBytes == 0) {
        Release();
        return Refuse(true, found.fmtOffset);
    }
    consumed_ = 0;
    return true;
}

void WavDecoder::Release() {
    if (stream_ != nullptr) acmStreamClose(stream_, 0);
    stream_ = nullptr;
    sourceFormat_.assign(sizeof(WAVEFORMATEX), 0);
    output_ = WAVEFORMATEX{};
    decoded_ = WAVEFORMATEX{};
    mix_.reset();
    dataOffset_ = 0;
    dataLength_ = 0;
    consumed_ = 0;
}

std::int64_t WavDecoder::SeekBytes(std::int32_t ms, std::uint32_t& frame) const {
    const WAVEFORMATEX& src = Source();
    const double t = std::max(ms, 0);
    const double exact = t * src.nSamplesPerSec * 0.001;
    frame = exact >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(exact);
    std::int64_t bytes;
    if (src.wFormatTag == WAVE_FORMAT_PCM) {
        bytes = std::int64_t{frame} * src.nBlockAlign;
    } else {
        bytes = static_cast<std::int64_t>(double(src.nAvgBytesPerSec) * t * 0.001);
        bytes -= bytes % src.nBlockAlign;
    }
    return bytes;
}

bool WavDecoder::Seek(FileSource& file, std::int32_t ms, std::uint32_t& frame) {
    const std::int64_t bytes = SeekBytes(ms, frame);
    const std::int64_t offset = dataOffset_ + bytes;
    if (file.Seek(offset, FILE_BEGIN) != offset) return false;
    consumed_ = static_cast<std::uint32_t>(std::min<std::int64_t>(bytes, dataLength_));
    // Codecs with history between blocks (GSM) start anew, on a rewind as after a seek.
    if (stream_ != nullptr) acmStreamReset(stream_, 0);
    return true;
}
