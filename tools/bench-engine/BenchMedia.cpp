/*
 * Makes the benchmark's inputs in a scratch folder. BenchFolder creates a unique temporary
 * directory, points the device root at it, and deletes it when destroyed. WriteSignal synthesizes
 * a repeatable stereo 16-bit WAV, and MakeEncodedMedia passes that WAV to external encoders.
 * MakeSparseMp3 builds a large, mostly empty file with frame headers only around its probe points.
 * DeviceName turns a bare file name into a device path under that root, so the engine opens the
 * files made here.
 */
#include "BenchMedia.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

BenchFolder::BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tovrel-bench-engine-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place; on failure path_ stays empty, which
    // callers test through Path().empty().
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    files::SetDeviceRoot(path_);
}

BenchFolder::~BenchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

std::u16string DeviceName(const std::string& name) {
    std::u16string s = u"\\";
    // Widens each byte to one UTF-16 unit, so "bench.mp3" becomes u"\\bench.mp3".
    for (char c : name) s += static_cast<char16_t>(c);
    return s;
}

namespace {

void Put(std::vector<char>& b, std::uint32_t v, int bytes) {
    // Little-endian, low byte first: Put(b, 0x12345678, 2) appends 0x78, 0x56.
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}

bool WriteSignal(const fs::path& path, int seconds) {
    const int rate = 44100, frames = rate * seconds;
    std::vector<char> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after its own field, which is 36 header bytes plus the data.
    // For 2 seconds: 88200 frames, 352800 data bytes, and a RIFF size of 352836.
    Put(b, 36 + frames * 4, 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(c);
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, 2, 2);
    Put(b, rate, 4);
    Put(b, rate * 4, 4);
    Put(b, 4, 2);
    Put(b, 16, 2);
    for (char c : std::string("data")) b.push_back(c);
    Put(b, frames * 4, 4);
    // A linear congruential generator seeded with 1, so every run writes the same signal.
    std::uint32_t noise = 1;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            // The left channel sweeps around 200 Hz and the right around 250 Hz, with noise of
            // ±0.1. The peak of 0.6 keeps v * 32767 inside the 16-bit range.
            const double v = 0.5 * std::sin(2 * M_PI * (200 + 50 * c + 30 * std::sin(t)) * t) +
                             0.1 * ((noise >> 16) / 32768.0 - 1.0);
            Put(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 32767)), 2);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool MakeEncodedMedia(const fs::path& folder, int seconds) {
    if (!WriteSignal(folder / "bench.wav", seconds)) return false;
    const std::string dir = folder.string();
    // The && chain stops at the first encoder that fails. The function is true only when the shell
    // returns 0, that is, when all four outputs were written.
    return std::system(
               ("cd '" + dir +
                "' && lame --quiet -b 128 bench.wav bench.mp3 && oggenc -Q -q 3 bench.wav -o bench.ogg"
                "  && flac -s bench.wav -o bench.flac && opusenc --quiet bench.wav bench.opus")
                   .c_str()) == 0;
}

bool MakeSparseMp3(const fs::path& path, long long size) {
    // MPEG-1 Layer III, 128 kbps, 48000 Hz, stereo: 384-byte frames without padding.
    const unsigned char header[4] = {0xFF, 0xFB, 0x94, 0x00};
    const long long frame = 384, window = 64 * 1024;
    {
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        if (!create) return false;
    }
    std::error_code error;
    // Resizing the empty file leaves it as one hole of the full size; only the windows written
    // below take space.
    fs::resize_file(path, static_cast<std::uintmax_t>(size), error);
    if (error) return false;
    std::vector<char> frames(window, 0);
    // Headers every 384 bytes: 170 fit in the 65536-byte window, the last at offset 64896.
    for (long long at = 0; at + frame <= window; at += frame) std::memcpy(&frames[at], header, 4);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    for (int i = 0; i <= 8; ++i) {
        const long long probe = size * i / 9;
        // Starts half a window before each probe, rounded down to a frame boundary and clamped at
        // 0. For 1 GiB and i = 8, the probe is at 954437176 and the start at 954404352.
        const long long start = std::max(0LL, (probe - window / 2) / frame * frame);
        out.seekp(start);
        out.write(frames.data(),
                  static_cast<std::streamsize>(std::min(window, size - start) / frame * frame));
    }
    return static_cast<bool>(out);
}
