/*
 * Bare decode loops for MP3, Vorbis, FLAC and Opus, one per codec, serve as benchmark baselines.
 * Each loop opens its input, decodes to the end, and either discards the output or folds it into a
 * small checksum so the work is not dropped. Each returns whether decoding opened or produced
 * anything. OnPlaybackPriority runs any such loop on its own thread raised above normal priority,
 * blocks until that thread ends, and hands back the loop's result.
 */
#include "BareLoops.h"

#include <FLAC/stream_decoder.h>
#include <opus/opusfile.h>
#include <tremor/ivorbisfile.h>

#include <cstdio>

#include "BareMadDecoder.h"
#include "platform/sync.h"

namespace {

class NullSink : public PcmSink {
public:
    // Adding the first byte of each write keeps the output in use at almost no cost.
    void Write(const std::uint8_t* pcm, std::size_t bytes) override {
        if (bytes > 0) checksum += pcm[0];
    }
    unsigned checksum = 0;
};

}  // namespace

// The Job sits on this frame's stack, and the INFINITE wait keeps it alive while the thread reads
// and writes it. A failed CreateThread returns false, the same as a failed run.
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
    // The priority is raised after creation, so the thread may start running at normal priority.
    SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return job.result;
}

bool BareMad(const std::vector<std::uint8_t>& stream) {
    std::int32_t residual[2] = {0, 0};
    NullSink sink;
    // Success means at least one frame was decoded.
    return BareMadDecode(stream, residual, sink).frames > 0;
}

bool BareTremor(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    OggVorbis_File vf;
    // On success vorbisfile takes over the FILE and ov_clear closes it; on failure it is closed
    // here.
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return false;
    }
    char buffer[16384];
    // The loop stops at end of stream or on a negative error, and the result is true either way
    // once the file opened.
    while (ov_read(&vf, buffer, sizeof buffer, nullptr) > 0) {
    }
    ov_clear(&vf);
    return true;
}

namespace {

struct FlacBare {
    std::vector<std::uint8_t> pcm;
    unsigned checksum = 0;
};

FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* data) {
    auto* bare = static_cast<FlacBare*>(data);
    const unsigned channels = frame->header.channels, frames = frame->header.blocksize;
    // Two bytes per sample: 4096 frames of stereo need 16384 bytes, resized per frame.
    bare->pcm.resize(std::size_t{frames} * channels * 2);
    std::uint8_t* out = bare->pcm.data();
    for (unsigned i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c, out += 2) {
            const auto v = static_cast<std::uint32_t>(buffer[c][i]);
            // Each sample is written as its low 16 bits in little-endian order.
            out[0] = static_cast<std::uint8_t>(v);
            out[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    bare->checksum += bare->pcm[0];
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Stream errors are ignored; success rests on processing to the end and on at least one frame
// written.
void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

}  // namespace

bool BareFlac(const std::filesystem::path& path) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) return false;
    FlacBare bare;
    bool ok = FLAC__stream_decoder_init_file(decoder, path.c_str(), &FlacWrite, nullptr, &FlacError, &bare) ==
                  FLAC__STREAM_DECODER_INIT_STATUS_OK &&
              FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_delete(decoder);
    return ok && !bare.pcm.empty();
}

bool BareOpus(const std::filesystem::path& path) {
    OggOpusFile* of = op_open_file(path.c_str(), nullptr);
    if (of == nullptr) return false;
    // Dither is turned off in op_read's conversion to 16-bit samples.
    op_set_dither_enabled(of, 0);
    opus_int16 buffer[8192];
    // 8192 is the buffer size in samples across all channels; as with Tremor, a read error ends
    // the loop and the result stays true.
    while (op_read(of, buffer, 8192, nullptr) > 0) {
    }
    op_free(of);
    return true;
}
