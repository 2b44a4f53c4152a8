#include "BareLoops.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>

#include "BareMadDecoder.h"
#include "platform/sync.h"

namespace {

class NullSink : public PcmSink {
public:
    void Write(const std::uint8_t* pcm, std::size_t bytes) override {
        if (bytes > 0) checksum += pcm[0];
    }
    unsigned checksum = 0;
};

}  // namespace

bool OnPlaybackPriority(const std::function<bool()>& run) {
    struct Job {
        const std::function<bool()>* run;
        bool result;
    } job{&run, false};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* j = static_cast<Job*>(p);
            j->result = (*j->run)();
            return 0;
        },
        &job, 0, nullptr);
    if (thread == nullptr) return false;
    SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return job.result;
}

bool BareMad(const std::vector<std::uint8_t>& stream) {
    std::int32_t residual[2] = {0, 0};
    NullSink sink;
    return BareMadDecode(stream, residual, sink).frames > 0;
}

bool BareTremor(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return false;
    }
    char buffer[16384];
    while (ov_read(&vf, buffer, sizeof buffer, nullptr) > 0) {
    }
    ov_clear(&vf);
    return true;
}
