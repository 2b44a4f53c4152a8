/*
 * Parses FLAC frame headers by hand and uses them to find the stream's last believable end sample
 * in a buffer holding the file's tail. FindFlacStreamEnd tries a parse at every sync pattern and
 * accepts a header only when another header found before it has a frame ending where this one
 * begins.
 */
#include "decoders/flac/FlacFrameHeader.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

// CRC-8 over the header bytes with polynomial 0x07 and initial value 0, the check FLAC stores in
// each frame header's last byte.
std::uint8_t Crc8(const std::uint8_t* p, std::size_t n) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// Rate codes 1 to 11; 0 is STREAMINFO's, 12 to 14 are followed by the rate, 15 is reserved.
constexpr std::uint32_t kRates[12] = {0,     88200, 176400, 192000, 8000,  16000,
                                      22050, 24000, 32000,  44100,  48000, 96000};
constexpr std::uint32_t kDepths[] = {0, 8, 12, 0, 16, 20, 24, 32};

}  // namespace

std::optional<FlacFrameHeader> ParseFlacFrameHeader(const std::uint8_t* p, std::size_t n,
                                                    const FlacStreamBasics& stream) {
    if (n < 6 || p[0] != 0xFF || (p[1] & 0xFE) != 0xF8) return std::nullopt;
    const bool variable = (p[1] & 1) != 0;
    const unsigned sizeCode = p[2] >> 4, rateCode = p[2] & 15;
    const unsigned channelCode = p[3] >> 4, depthCode = (p[3] >> 1) & 7;
    // Refused: block size code 0, rate code 15, channel codes 11 to 15, depth code 3, and a set
    // reserved bit.
    if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || depthCode == 3 || (p[3] & 1) != 0)
        return std::nullopt;
    // The UTF-8-like coded frame or sample number.
    std::size_t at = 4;
    std::uint64_t number = p[at];
    int extra = 0;
    if (number >= 0x80) {
        // The 1 bits leading the first byte give the count of continuation bytes: 0xC5 0x85 gives
        // extra 1 and (5 << 6) | 5 = 325.
        if ((number & 0xE0) == 0xC0) {
            number &= 0x1F, extra = 1;
        } else if ((number & 0xF0) == 0xE0) {
            number &= 0x0F, extra = 2;
        } else if ((number & 0xF8) == 0xF0) {
            number &= 0x07, extra = 3;
        } else if ((number & 0xFC) == 0xF8) {
            number &= 0x03, extra = 4;
        } else if ((number & 0xFE) == 0xFC) {
            number &= 0x01, extra = 5;
        } else if (number == 0xFE) {
            number = 0, extra = 6;
        } else {
            return std::nullopt;
        }
    }
    ++at;
    if (!variable && extra > 5) return std::nullopt;  // frame numbers have at most 31 bits
    for (int i = 0; i < extra; ++i, ++at) {
        if (at >= n || (p[at] & 0xC0) != 0x80) return std::nullopt;
        number = number << 6 | (p[at] & 0x3F);
    }
    std::uint32_t blockSize = 0;
    if (sizeCode == 1) {
        blockSize = 192;
    } else if (sizeCode <= 5) {
        // Codes 2 to 5 give 576, 1152, 2304 and 4608; codes 8 to 15 give 256 up to 32768.
        blockSize = 576u << (sizeCode - 2);
    } else if (sizeCode == 6) {
        if (at + 1 > n) return std::nullopt;
        // Codes 6 and 7 store the block size minus one in 8 or 16 bits after the number.
        blockSize = p[at] + 1u, at += 1;
    } else if (sizeCode == 7) {
        if (at + 2 > n) return std::nullopt;
        blockSize = (p[at] << 8 | p[at + 1]) + 1u, at += 2;
    } else {
        blockSize = 256u << (sizeCode - 8);
    }
    std::uint32_t rate = rateCode == 0 ? stream.sampleRate : rateCode < 12 ? kRates[rateCode] : 0;
    if (rateCode >= 12) {
        const std::size_t bytes = rateCode == 12 ? 1 : 2;
        if (at + bytes > n) return std::nullopt;
        const std::uint32_t v = bytes == 1 ? p[at] : (p[at] << 8 | p[at + 1]);
        // Code 12 stores kHz, 13 Hz and 14 tens of Hz: code 14 with 4410 gives 44100.
        rate = rateCode == 12 ? v * 1000 : rateCode == 13 ? v : v * 10;
        at += bytes;
    }
    // The CRC-8 byte sits at at and covers every byte before it, so the header's length is at + 1.
    if (at + 1 > n || Crc8(p, at) != p[at]) return std::nullopt;
    // Channel codes 8 to 10 are the stereo decorrelation modes, always two channels.
    const std::uint32_t channels = channelCode < 8 ? channelCode + 1 : 2;
    const std::uint32_t depth = depthCode == 0 ? stream.bitsPerSample : kDepths[depthCode];
    if (rate != stream.sampleRate || channels != stream.channels || depth != stream.bitsPerSample ||
        blockSize > stream.maxBlockSize)
        return std::nullopt;
    FlacFrameHeader header;
    // A fixed-size stream numbers its frames; every frame but the last holds the largest block.
    header.firstSample = variable ? number : number * stream.maxBlockSize;
    header.blockSize = blockSize;
    header.bytes = at + 1;
    return header;
}

std::optional<std::uint64_t> FindFlacStreamEnd(const std::uint8_t* tail, std::size_t n,
                                               const FlacStreamBasics& stream, std::size_t trustedAt) {
    std::vector<FlacFrameHeader> found;
    std::size_t trusted = SIZE_MAX;  // its index in found
    // Every offset holding the sync pattern is tried, so headers that are chance patterns inside
    // the audio may be parsed too.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (tail[i] != 0xFF || (tail[i + 1] & 0xFE) != 0xF8) continue;
        if (auto header = ParseFlacFrameHeader(tail + i, n - i, stream)) {
            if (i == trustedAt) trusted = found.size();
            found.push_back(*header);
        }
    }
    if (found.empty()) return std::nullopt;
    // A trusted header that is also the last one found is believed alone.
    if (trusted == found.size() - 1) return found.back().End();
    // The ends of the frames before each one, as the scan goes back from the last.
    std::unordered_multiset<std::uint64_t> ends;
    for (const FlacFrameHeader& header : found) ends.insert(header.End());
    for (std::size_t i = found.size(); i-- > 1;) {
        ends.erase(ends.find(found[i].End()));
        // ends holds only the ends of frames found before index i, so the last header whose start
        // matches one wins: starts 0, 4096 and 8192 with blocks of 4096 give 12288. Index 0 is
        // never accepted this way.
        if (ends.count(found[i].firstSample) != 0) return found[i].End();
    }
    return std::nullopt;
}
