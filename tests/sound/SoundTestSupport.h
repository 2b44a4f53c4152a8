// Helpers shared by the sound tests: a block recorder for the device callback, temp files,
// PCM formats.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/wave.h"
#include "platform/wave_seam.h"

namespace soundtest {

// How often a thread of this process has gone to sleep so far (-1 if unknown).
inline long VoluntarySwitches(pid_t tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
}

inline WAVEFORMATEX Pcm(unsigned channels, unsigned rate, unsigned bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = static_cast<WORD>(bits);
    return f;
}

// Records every callback message in order; tests wait for a number of returned blocks.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<UINT> messages;
    std::vector<std::thread::id> senders;  // the thread each message came on
    std::vector<WAVEHDR*> done;

    static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
        auto* self = reinterpret_cast<Recorder*>(instance);
        std::lock_guard lock(self->mutex);
        self->messages.push_back(message);
        self->senders.push_back(std::this_thread::get_id());
        if (message == WOM_DONE) self->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
        self->changed.notify_all();
    }

    bool WaitDone(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return done.size() >= count; });
    }
    bool WaitMessages(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return messages.size() >= count; });
    }
    std::size_t DoneCount() {
        std::lock_guard lock(mutex);
        return done.size();
    }

    MMRESULT Open(HWAVEOUT* device, const WAVEFORMATEX& format) {
        return waveOutOpen(device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                           reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    }
};

// Stands in for another program at the device's opening while it lives: counts the opens that
// reach the device and answers the next RefuseNext(n) of them MMSYSERR_ALLOCATED, as when
// another program holds the sound card.
class OpenGate {
public:
    OpenGate() { wave::SetOpenFilter(&Filter, this); }
    ~OpenGate() { wave::SetOpenFilter(nullptr, nullptr); }
    OpenGate(const OpenGate&) = delete;
    OpenGate& operator=(const OpenGate&) = delete;

    void RefuseNext(int count) {
        std::lock_guard lock(mutex_);
        refusals_ = count;
    }
    int Attempts() {
        std::lock_guard lock(mutex_);
        return attempts_;
    }

private:
    static MMRESULT Filter(void* context) {
        auto* self = static_cast<OpenGate*>(context);
        std::lock_guard lock(self->mutex_);
        ++self->attempts_;
        if (self->refusals_ <= 0) return MMSYSERR_NOERROR;
        --self->refusals_;
        return MMSYSERR_ALLOCATED;
    }

    std::mutex mutex_;
    int attempts_ = 0;
    int refusals_ = 0;
};

inline std::filesystem::path TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("tovrel-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data chunk of a WAV file written by the file: backend (44-byte header).
inline std::vector<std::uint8_t> WavData(const std::vector<std::uint8_t>& file) {
    if (file.size() < 44) return {};
    return {file.begin() + 44, file.end()};
}

// Deterministic bytes for a stream.
inline std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed = 1) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

}  // namespace soundtest
