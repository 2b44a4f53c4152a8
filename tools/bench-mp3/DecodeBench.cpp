/*
 * Times the player's MP3 path (probe, duration scan, frame feeding) against a bare libmad loop on
 * the same file and checks that both give identical PCM. Each round decodes through both sides
 * into its own DigestSink and keeps the fastest time of each.
 */
#include "DecodeBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "BareMadDecoder.h"
#include "BenchFiles.h"
#include "Mp3FrameFeeder.h"
#include "decoders/Mp3PcmConversion.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"

namespace {

// Cheap, order-sensitive digest of the PCM so that neither side's output can be optimised away
// and both can be compared.
class DigestSink : public PcmSink {
public:
    void Write(const std::uint8_t* pcm, std::size_t bytes) override {
        // Unsigned arithmetic wraps modulo 2^64, and the order matters: bytes 1, 2 give (0 * 31 +
        // 1) * 31 + 2 = 33, while 2, 1 give 63.
        for (std::size_t i = 0; i < bytes; ++i) digest_ = digest_ * 31 + pcm[i];
        bytes_ += bytes;
    }
    std::uint64_t Digest() const { return digest_; }
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::uint64_t digest_ = 0;
    std::uint64_t bytes_ = 0;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool PlayerDecode(const std::u16string& path, DigestSink& sink) {
    // Fails if the probe rejects the file, the open fails, or the scan fails. The scan supplies
    // the format the feeder needs.
    if (!IsMp3File(path.c_str())) return false;
    FileSource file;
    Mp3StreamInfo info{};
    if (!file.Open(path.c_str()) || !ScanMp3Duration(file, info)) return false;
    return FeedMp3File(file, info.format, sink, nullptr);
}

}  // namespace

bool RunDecodeBench(const std::filesystem::path& mp3, int rounds) {
    const std::u16string device = DevicePathOf(mp3);
    double bestPlayer = 1e30, bestBare = 1e30;
    bool identical = true;
    std::uint64_t pcmBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // The reference starts from the residuals the player's decode will start from.
        std::int32_t residual[2] = {Mp3Residuals()[0], Mp3Residuals()[1]};

        DigestSink player;
        auto start = Clock::now();
        if (!PlayerDecode(device, player)) {
            std::fprintf(stderr, "bench-mp3: the player's path could not decode %s\n", mp3.c_str());
            return false;
        }
        bestPlayer = std::min(bestPlayer, Seconds(start));

        DigestSink bare;
        start = Clock::now();
        // Reading the file counts inside the bare side's time, as the player's time includes its
        // own reads.
        const std::vector<std::uint8_t> stream = ReadStreamWithGuard(mp3);
        BareMadDecode(stream, residual, bare);
        bestBare = std::min(bestBare, Seconds(start));

        // Once any round differs, identical stays false for the rest.
        identical = identical && player.Digest() == bare.Digest() && player.Bytes() == bare.Bytes();
        pcmBytes = player.Bytes();
    }
    std::printf("decode: %.1f MB of PCM, best of %d rounds\n", static_cast<double>(pcmBytes) / 1e6, rounds);
    std::printf("  bare libmad loop:            %8.3f s\n", bestBare);
    std::printf("  FileSource + sync + decoder: %8.3f s\n", bestPlayer);
    // A ratio below 1 means the player's path was slower than the bare loop.
    std::printf("  ratio (bare / player):       %8.3f   (target >= 0.97)\n", bestBare / bestPlayer);
    std::printf("  PCM identical:               %s\n", identical ? "yes" : "NO");
    // Only a PCM mismatch fails; missing the speed target is reported but still returns true.
    return identical;
}
