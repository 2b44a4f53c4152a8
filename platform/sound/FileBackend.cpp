// "file:PATH": plays like "fast" and writes every frame it plays, in order, to a RIFF WAVE
// file. The header's sizes are brought up to date after every write, so the file is a valid
// WAV file at any moment, and complete when the device closes.
//
// The capture spans the whole process: a later device open with the same format continues the
// same file after what was played before; an open with another format continues in a new file,
// PATH with "-2", "-3", ... before its extension, named on standard error. SetBackend starts
// the capture afresh.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "sound/ImmediateBackend.h"

namespace wave {
namespace {

void Put16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

constexpr unsigned kHeaderBytes = 44;

// What the process has captured so far. Only one device is open at a time, so a backend reads
// it when it is made and writes its data size back when it goes.
struct Capture {
    std::string spec;  // the PATH of "file:PATH"; empty: nothing captured yet
    PcmFormat format;
    int part = 1;
    std::string path;  // the file now written: spec, or spec numbered by part
    std::uint64_t dataBytes = 0;
};

std::mutex g_captureMutex;
Capture g_capture;

bool SameFormat(const PcmFormat& a, const PcmFormat& b) {
    return a.channels == b.channels && a.rate == b.rate && a.bits == b.bits;
}

// "out.wav", 2 -> "out-2.wav"; a name without an extension gets the number at its end.
std::string NumberedPath(const std::string& spec, int part) {
    const std::size_t slash = spec.find_last_of('/');
    const std::size_t dot = spec.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
    const std::string number = "-" + std::to_string(part);
    return hasExtension ? spec.substr(0, dot) + number + spec.substr(dot) : spec + number;
}

class FileBackend final : public ImmediateBackend {
public:
    FileBackend(const PcmFormat& format, int fd, std::string path, std::uint64_t dataBytes)
        : format_(format), fd_(fd), path_(std::move(path)), dataBytes_(dataBytes) {}
    ~FileBackend() override {
        close(fd_);
        std::lock_guard lock(g_captureMutex);
        if (g_capture.path == path_) {
            g_capture.dataBytes = dataBytes_;
        }
    }
    FileBackend(const FileBackend&) = delete;
    FileBackend& operator=(const FileBackend&) = delete;

    bool WriteHeader() {
        std::uint8_t h[kHeaderBytes];
        std::memcpy(h, "RIFF", 4);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        Put32(h + 16, 16);
        Put16(h + 20, WAVE_FORMAT_PCM);
        Put16(h + 22, format_.channels);
        Put32(h + 24, format_.rate);
        Put32(h + 28, format_.rate * format_.FrameBytes());
        Put16(h + 32, format_.FrameBytes());
        Put16(h + 34, format_.bits);
        std::memcpy(h + 36, "data", 4);
        FillSizes(h);
        return WriteAll(fd_, h, sizeof h, 0);
    }

    bool WantsSamples() const override { return true; }

private:
    void Take(const std::uint8_t* data, std::uint64_t frames) override {
        if (failed_) return;
        std::size_t bytes = static_cast<std::size_t>(frames) * format_.FrameBytes();
        off_t at = static_cast<off_t>(kHeaderBytes + dataBytes_);
        if (WriteAll(fd_, data, bytes, at)) {
            dataBytes_ += bytes;
            std::uint8_t h[kHeaderBytes];
            FillSizes(h);
            failed_ = !WriteAll(fd_, h + 4, 4, 4) || !WriteAll(fd_, h + 40, 4, 40);
        } else {
            failed_ = true;
        }
        if (failed_)
            std::fprintf(stderr, "tovrel: sound capture to %s failed: %s\n", path_.c_str(),
                         std::strerror(errno));
    }

    void FillSizes(std::uint8_t* h) const {
        // A capture beyond 4 GiB keeps the largest sizes the format can say.
        std::uint64_t data =
            dataBytes_ > 0xFFFFFFFFu - kHeaderBytes ? 0xFFFFFFFFu - kHeaderBytes : dataBytes_;
        Put32(h + 4, static_cast<std::uint32_t>(data + kHeaderBytes - 8));
        Put32(h + 40, static_cast<std::uint32_t>(data));
    }

    PcmFormat format_;
    int fd_;
    std::string path_;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace

void ForgetFileCapture() {
    std::lock_guard lock(g_captureMutex);
    g_capture = Capture{};
}

BackendOpen OpenFileBackend(const PcmFormat& format, const std::string& spec) {
    Capture next;
    bool fresh = true;
    {
        std::lock_guard lock(g_captureMutex);
        next = g_capture;
    }
    if (next.spec != spec) {
        next = Capture{spec, format, 1, spec, 0};
    } else if (!SameFormat(next.format, format)) {
        next.part += 1;
        next.format = format;
        next.path = NumberedPath(spec, next.part);
        next.dataBytes = 0;
        std::fprintf(
            stderr,
            "tovrel: the sound format changed (%u channels, %u Hz, %u bits); the capture continues in %s\n",
            format.channels, format.rate, format.bits, next.path.c_str());
    } else {
        fresh = false;
    }
    // A continued capture keeps what it holds; its header is written again with the same sizes.
    int fd = open(next.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_TRUNC : 0), 0644);
    if (fd < 0) {
        std::fprintf(stderr, "tovrel: cannot create sound capture %s: %s\n", next.path.c_str(),
                     std::strerror(errno));
        return {nullptr, MMSYSERR_ERROR};
    }
    auto backend = std::make_unique<FileBackend>(format, fd, next.path, next.dataBytes);
    if (!backend->WriteHeader()) return {nullptr, MMSYSERR_ERROR};
    // Only one device is open at a time, so nothing changed the capture since it was read.
    std::lock_guard lock(g_captureMutex);
    g_capture = next;
    return {std::move(backend), MMSYSERR_NOERROR};
}

}  // namespace wave
