// FLAC frame headers read straight from the bytes, without libFLAC: the stream's real end found
// from the last frames of a file, for a duration STREAMINFO leaves unknown and for a check of the
// one it states.
//
// Threads: pure functions, reentrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// What the stream's STREAMINFO says, which a header's "as STREAMINFO" codes refer to.
struct FlacStreamBasics {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t minBlockSize = 0;
    std::uint32_t maxBlockSize = 0;
};

struct FlacFrameHeader {
    std::uint64_t firstSample = 0;  // the frame's first sample frame
    std::uint32_t blockSize = 0;    // its sample frames
    std::size_t bytes = 0;          // the header's own length, CRC-8 included
    std::uint64_t End() const { return firstSample + blockSize; }
};

// The header at p (n bytes available) when it is whole, its CRC-8 right, and its fields agree
// with the stream (rate, channels, depth, a block no larger than the largest).
std::optional<FlacFrameHeader> ParseFlacFrameHeader(const std::uint8_t* p, std::size_t n,
                                                    const FlacStreamBasics& stream);

// The end sample of the last frame whose header lies in tail (the file's last bytes), taken
// only where the frame before it in tail ends where it starts, so that a chance sync pattern in
// the audio is not believed. A header at trustedAt (the first frame, when tail holds the whole
// stream) needs no frame before it. Nothing when no such header is there.
std::optional<std::uint64_t> FindFlacStreamEnd(const std::uint8_t* tail, std::size_t n,
                                               const FlacStreamBasics& stream, std::size_t trustedAt);
