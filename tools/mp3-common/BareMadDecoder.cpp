#include "BareMadDecoder.h"

#include <fstream>

#include <mad.h>

namespace {

// 4.28 fixed point to 16 bits: add the residual, clip to [-1, 1), drop the low 13 bits, keep
// what was dropped (from the unclipped sum) for the next sample. Written for speed as well, so
// that the reference is a fair floor: the residual chains the samples, so the usual case (no
// clipping: the top four bits all equal the sign) keeps that chain to an add and a mask.
inline std::int16_t ToPcm16(mad_fixed_t sample, std::int32_t& residual) {
    const auto sum =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(sample) + static_cast<std::uint32_t>(residual));
    if (__builtin_expect((sum >> 28) == (sum >> 31), 1)) {
        residual = sum & 0x1FFF;
        return static_cast<std::int16_t>(sum >> 13);
    }
    const std::int32_t kept = sum < 0 ? -0x10000000 : 0x0FFFE000;
    residual = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) - static_cast<std::uint32_t>(kept));
    return static_cast<std::int16_t>(kept >> 13);
}

}  // namespace

std::vector<std::uint8_t> ReadStreamWithGuard(const std::filesystem::path& hostPath) {
    std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamsize size = in.tellg();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + MAD_BUFFER_GUARD, 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

BareMadStats BareMadDecode(const std::vector<std::uint8_t>& stream, std::int32_t residual[2], PcmSink& sink) {
    BareMadStats stats;
    mad_stream ms;
    mad_frame mf;
    mad_synth synth;
    mad_stream_init(&ms);
    mad_frame_init(&mf);
    mad_synth_init(&synth);
    mad_stream_buffer(&ms, stream.data(), stream.size());

    std::uint8_t pcm[1152 * 2 * 2];
    for (;;) {
        if (mad_frame_decode(&mf, &ms) != 0) {
            if (MAD_RECOVERABLE(ms.error)) {
                ++stats.recoverableErrors;
                continue;
            }
            break;  // MAD_ERROR_BUFLEN at the end, or a fatal error
        }
        mad_synth_frame(&synth, &mf);
        const unsigned channels = synth.pcm.channels;
        const unsigned length = synth.pcm.length;
        std::uint8_t* out = pcm;
        // Locals, so that byte stores cannot alias the residuals.
        std::int32_t r0 = residual[0], r1 = residual[1];
        for (unsigned i = 0; i < length; ++i) {
            const std::int16_t left = ToPcm16(synth.pcm.samples[0][i], r0);
            out[0] = static_cast<std::uint8_t>(left & 0xFF);
            out[1] = static_cast<std::uint8_t>((left >> 8) & 0xFF);
            out += 2;
            if (channels == 2) {
                const std::int16_t right = ToPcm16(synth.pcm.samples[1][i], r1);
                out[0] = static_cast<std::uint8_t>(right & 0xFF);
                out[1] = static_cast<std::uint8_t>((right >> 8) & 0xFF);
                out += 2;
            }
        }
        residual[0] = r0;
        residual[1] = r1;
        sink.Write(pcm, static_cast<std::size_t>(out - pcm));
        ++stats.frames;
        stats.channels = static_cast<int>(channels);
        stats.sampleRate = static_cast<int>(synth.pcm.samplerate);
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&mf);
    mad_stream_finish(&ms);
    return stats;
}
