/*
 * Builds test PCM and RIFF WAVE files byte by byte, reads back the WAV that the file: backend
 * wrote, and decodes reference streams with bare Tremor and libmad loops for comparison with the
 * engine. MessageLog narrows the shared log to the engine's state and level messages and counts
 * state messages from a given index. UseBackend turns a rejected backend spec into a test failure.
 */
#include "EngineTestSupport.h"

#include <tremor/ivorbisfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "BareMadDecoder.h"
#include "platform/sync.h"
#include "platform/wave.h"

namespace fs = std::filesystem;

// The output is deterministic for a seed: interleaved little-endian 16-bit samples. For example,
// 3.0 s at 44100 Hz stereo gives 132300 frames, or 529200 bytes. The peak is 0.7 + 0.05 = 0.75 of
// full scale.
Bytes TestSignal(int channels, int rate, double seconds, std::uint32_t seed) {
    std::mt19937 noise(seed);
    const int frames = static_cast<int>(seconds * rate);
    Bytes pcm;
    pcm.reserve(static_cast<std::size_t>(frames) * channels * 2);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The phase adds up the instantaneous frequency, which rises linearly from 220 Hz to 2020
        // Hz at the end, so the sweep never jumps. Channel c plays harmonic c+1.
        phase += 2 * M_PI * (220.0 + 1800.0 * t / seconds) / rate;
        for (int c = 0; c < channels; ++c) {
            double v =
                0.7 * std::sin(phase * (c + 1)) + 0.05 * (static_cast<int>(noise() % 2001) - 1000) / 1000.0;
            int s = static_cast<int>(std::lround(v * 32767));
            s = std::max(-32768, std::min(32767, s));
            pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
            pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
    }
    return pcm;
}

using testsupport::PutLe16;
using testsupport::PutLe32;

Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::uint16_t blockAlign, std::uint32_t avgBytes) {
    // The block align is derived only for whole-byte sample sizes, for example 2 channels of 16
    // bits give 4 and an average of 44100 * 4 = 176400 bytes a second. The fields are written in
    // the fmt chunk order: tag, channels, rate, average bytes, align, bits.
    if (blockAlign == 0 && bits % 8 == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    if (avgBytes == 0) avgBytes = rate * blockAlign;
    Bytes b;
    PutLe16(b, tag);
    PutLe16(b, channels);
    PutLe32(b, rate);
    PutLe32(b, avgBytes);
    PutLe16(b, blockAlign);
    PutLe16(b, bits);
    return b;
}

// Each chunk is written as its id, its size word and its body, plus one pad byte when the body is
// odd. The pad depends on the real body size even when declaredSize gives a different size word.
// The RIFF size is filled in last as the total minus the 8 bytes of "RIFF" and the size word.
Bytes RiffWave(const std::vector<Chunk>& chunks) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        b.insert(b.end(), c.id.begin(), c.id.end());
        PutLe32(b,
                c.declaredSize != 0xFFFFFFFFu ? c.declaredSize : static_cast<std::uint32_t>(c.body.size()));
        b.insert(b.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) b.push_back(0);
    }
    const std::uint32_t riffSize = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riffSize, 4);
    return b;
}

Bytes PcmWav(int channels, int rate, int bits, const Bytes& data) {
    return RiffWave({{"fmt ", FmtBody(1, static_cast<std::uint16_t>(channels),
                                      static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(bits))},
                     {"data", data}});
}

// std::system returns 0 only when the shell command exited with status 0.
bool RunTool(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }

// The fields are read at the fixed offsets of a 44-byte canonical header. A shorter file gives an
// all-zero record, and the PCM is cut to the bytes actually present after the header.
PlayedWav ReadPlayedWav(const fs::path& path) {
    Bytes b = ReadFile(path);
    PlayedWav w;
    if (b.size() < 44) return w;
    w.channels = testsupport::ReadLe16(&b[22]);
    w.rate = static_cast<int>(testsupport::ReadLe32(&b[24]));
    w.bits = testsupport::ReadLe16(&b[34]);
    std::size_t size = testsupport::ReadLe32(&b[40]);
    w.pcm.assign(b.begin() + 44, b.begin() + 44 + static_cast<std::ptrdiff_t>(std::min(size, b.size() - 44)));
    return w;
}

Bytes BareTremorDecode(const fs::path& path, std::int64_t seekSample) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    OggVorbis_File vf;
    // After a successful ov_open the library owns the FILE and ov_clear closes it; only the failed
    // open needs fclose here.
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return out;
    }
    if (seekSample >= 0 && ov_pcm_seek_page(&vf, seekSample) != 0) {
        ov_clear(&vf);
        return out;
    }
    char buffer[8192];
    for (;;) {
        long n = ov_read(&vf, buffer, sizeof buffer, nullptr);
        // The loop ends at end of stream (0) and also at a negative error code, so a decode error
        // ends the output early instead of failing.
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ov_clear(&vf);
    return out;
}

namespace {
class VectorSink : public PcmSink {
public:
    void Write(const std::uint8_t* pcm, std::size_t bytes) override {
        data.insert(data.end(), pcm, pcm + bytes);
    }
    Bytes data;
};
}  // namespace

// Eight zero guard bytes are appended after the stream. The residuals go to a local copy, so the
// caller's array is left as it was passed.
Bytes BareMp3Decode(const Bytes& stream, const std::int32_t residual[2]) {
    Bytes guarded = stream;
    guarded.resize(guarded.size() + 8, 0);
    std::int32_t r[2] = {residual[0], residual[1]};
    VectorSink sink;
    BareMadDecode(guarded, r, sink);
    return sink.data;
}

// The filter keeps only ENGINE_MSG_STATE and ENGINE_MSG_LEVELS, so other messages posted to the
// window never appear in entries.
MessageLog::MessageLog()
    : testsupport::MessageLog(
          [](UINT message) { return message == ENGINE_MSG_STATE || message == ENGINE_MSG_LEVELS; }) {}

bool MessageLog::WaitForStop(std::size_t from, int timeoutMs) {
    return WaitFor([&] { return CountState(PlayState::Stopped, from) > 0; }, timeoutMs);
}

// For example, entries {state 1, levels, state 0} counted for Stopped from 0 gives 1, and from 2
// also gives 1.
std::size_t MessageLog::CountState(PlayState state, std::size_t from) const {
    std::size_t n = 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (entries[i].message == ENGINE_MSG_STATE && entries[i].wParam == static_cast<WPARAM>(state)) ++n;
    }
    return n;
}

// A failed ASSERT returns only from this helper. The caller goes on, with the failure recorded.
void UseBackend(const std::string& spec) { ASSERT_TRUE(wave::SetBackend(spec)) << spec; }
