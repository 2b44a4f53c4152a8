/*
 * Builds sparse files holding MP3 frame headers only in a few windows, times the duration scan on
 * each, and prints whether that time stays flat as the file grows. RunScanBench makes one file per
 * size at the same path, hands it to TimeScan and removes it before the next size. TimeScan opens
 * a fresh FileSource each round and runs ScanMp3Duration on it. MakeSparseStream writes nine
 * windows and leaves everything else as the zeros that resize_file gives.
 */
#include "ScanBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "BenchFiles.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Mp3Duration.h"

namespace {

// MPEG-1 Layer III, 128 kbps, 48000 Hz, stereo: 384-byte frames with no padding, so every frame
// starts on a 384-byte grid.
constexpr std::uint8_t kHeader[4] = {0xFF, 0xFB, 0x94, 0x00};
// Frame length and grid step: every window start and length is rounded down to a multiple of it,
// so headers written anywhere stay on one grid anchored at offset 0.
constexpr std::int64_t kFrame = 384;
// Holds floor(65536 / 384) = 170 whole frames, or 65280 bytes; the last 256 bytes of the buffer
// stay zero and are never written.
constexpr std::int64_t kWindow = 64 * 1024;

// Writes frames in 64 KB windows at the start of the file and before each ninth of it; the rest
// stays a hole.
bool MakeSparseStream(const std::filesystem::path& path, std::int64_t size) {
    {
        // The scope closes the stream before resize_file touches the file.
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        if (!create) return false;
    }
    std::error_code error;
    // Extending the file leaves the new bytes as zeros; the error_code overload reports failure
    // instead of throwing.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size), error);
    if (error) return false;
    std::vector<char> frames(kWindow, 0);
    for (std::int64_t at = 0; at + kFrame <= kWindow; at += kFrame)
        std::copy(kHeader, kHeader + 4, frames.begin() + at);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    for (int i = 0; i <= 8; ++i) {
        // For the 10 MB file and i = 1: probe = 1165084, start = (1165084 - 32768) / 384 * 384 =
        // 1132032, and length = 65280. For i = 0 the start would be negative, so it is clamped to
        // 0.
        const std::int64_t probe = size * i / 9;
        const std::int64_t start = std::max<std::int64_t>(0, (probe - kWindow / 2) / kFrame * kFrame);
        // Capping the length at size - start keeps a window from running past the end of the file.
        const std::int64_t length = std::min(kWindow / kFrame * kFrame, size - start) / kFrame * kFrame;
        out.seekp(start);
        out.write(frames.data(), static_cast<std::streamsize>(length));
    }
    // The stream's state after the last write reflects any seek or write that failed along the
    // way.
    return static_cast<bool>(out);
}

// Keeps the fastest round in `best`, which starts at 1e30. The open is inside the timed part, and
// `info` holds the last round's result.
bool TimeScan(const std::filesystem::path& path, int rounds, double& best, Mp3StreamInfo& info) {
    const std::u16string device = DevicePathOf(path);
    best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        FileSource file;
        // A failed open or scan stops the rounds at once.
        if (!file.Open(device.c_str()) || !ScanMp3Duration(file, info)) return false;
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return true;
}

}  // namespace

bool RunScanBench(const std::filesystem::path& folder, int rounds) {
    struct Size {
        const char* name;
        std::int64_t bytes;
    };
    std::printf("scan: ScanMp3Duration on sparse files of 384-byte frames, best of %d rounds\n", rounds);
    double times[2] = {0, 0};
    int index = 0;
    // Runs the 10 MB file (10485760 bytes) first and then the 1 GB file (1073741824 bytes), so
    // times[0] and times[1] line up with the ratio below.
    for (const Size s : {Size{"10 MB", 10LL << 20}, Size{"1 GB", 1LL << 30}}) {
        const std::filesystem::path path = folder / "scan.mp3";
        if (!MakeSparseStream(path, s.bytes)) {
            std::fprintf(stderr, "bench-mp3: cannot write a %s file in %s\n", s.name, folder.c_str());
            return false;
        }
        Mp3StreamInfo info{};
        const bool ok = TimeScan(path, rounds, times[index], info);
        // The file is removed before the result is checked, so a failed scan leaves nothing
        // behind.
        std::filesystem::remove(path);
        if (!ok) {
            std::fprintf(stderr, "bench-mp3: the scan failed on the %s file\n", s.name);
            return false;
        }
        std::printf("  %-6s %10.6f s   (%u samples, %.0f s estimated)\n", s.name, times[index],
                    info.totalSamples, info.totalSamples / 48000.0);
        ++index;
    }
    std::printf("  ratio (1 GB / 10 MB): %.2f   (the scan's time must not grow with the size)\n",
                times[1] / times[0]);
    return true;
}
