/*
 * Writes 16-bit PCM WAV files in three steps that must come in order: Open writes a 44-byte header
 * with zero sizes, Write appends raw PCM and counts its bytes, and Close seeks back and rewrites
 * the header with that count.
 */
#include "WavWriter.h"

#include <algorithm>
#include <limits>

namespace {

// Little-endian, low byte first, as RIFF fields are stored.
void Put16(std::ofstream& out, std::uint32_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(b, 2);
}

void Put32(std::ofstream& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr std::uint32_t kHeaderBytes = 44;

}  // namespace

bool WavWriter::Open(const std::filesystem::path& hostPath, int channels, int sampleRate) {
    out_.open(hostPath, std::ios::binary | std::ios::trunc);
    if (!out_) return false;
    channels_ = channels;
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    WriteHeader(0);
    return static_cast<bool>(out_);
}

void WavWriter::Write(const std::uint8_t* pcm, std::size_t bytes) {
    out_.write(reinterpret_cast<const char*>(pcm), static_cast<std::streamsize>(bytes));
    dataBytes_ += bytes;
}

bool WavWriter::Close() {
    // The RIFF size field holds 36 plus the data size, so the data size is capped at 2^32−1−44 to
    // keep that sum within 32 bits.
    const auto limit = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
    const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, limit));
    out_.seekp(0);
    WriteHeader(data);
    const bool ok = static_cast<bool>(out_);
    out_.close();
    // The first check covers every earlier write and the seek; close is checked too because
    // flushing can fail.
    return ok && !out_.fail();
}

void WavWriter::WriteHeader(std::uint32_t dataBytes) {
    // Two bytes per sample: stereo at 44100 Hz gives a block of 4 and a byte rate of 176400.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels_) * 2;
    out_.write("RIFF", 4);
    Put32(out_, kHeaderBytes - 8 + dataBytes);
    out_.write("WAVEfmt ", 8);
    Put32(out_, 16);
    Put16(out_, 1);  // PCM
    Put16(out_, static_cast<std::uint32_t>(channels_));
    Put32(out_, static_cast<std::uint32_t>(sampleRate_));
    Put32(out_, static_cast<std::uint32_t>(sampleRate_) * blockAlign);
    Put16(out_, blockAlign);
    Put16(out_, 16);
    out_.write("data", 4);
    Put32(out_, dataBytes);
}
