/*
 * Decodes MP3 bytes with libmad straight into 16-bit interleaved stereo, and makes a test MP3 by
 * running sox and then lame as child processes. DecodeWithMad runs libmad's stream, frame and
 * synth stages once per pass. It writes each synthesised frame into a PcmSink, either one the
 * caller passes or a fixed scratch buffer, and times all passes with the calling thread's CPU
 * clock.
 */
#include "MadReference.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>

#include <mad.h>

#include "BenchClock.h"

extern char** environ;

namespace bench {
namespace {

// Rounds by adding half of the lowest bit kept, clips to [-MAD_F_ONE, MAD_F_ONE), then shifts down
// to 16 bits. For example, with libmad's 28 fraction bits a full-scale MAD_F_ONE is clipped to
// MAD_F_ONE - 1, and shifting that right by 13 gives 32767.
std::int16_t ToPcm16(mad_fixed_t sample) {
    sample += 1L << (MAD_F_FRACBITS - 16);
    if (sample >= MAD_F_ONE) sample = MAD_F_ONE - 1;
    if (sample < -MAD_F_ONE) sample = -MAD_F_ONE;
    return static_cast<std::int16_t>(sample >> (MAD_F_FRACBITS + 1 - 16));
}

// Appends the null terminator execv-style arrays need, spawns through a PATH search and waits for
// the child. It returns true only when the spawn succeeds and the child exits with status 0.
bool Run(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ)) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class ScratchSink final : public PcmSink {
public:
    // Returns the same buffer on every call. It holds 1152 stereo sample frames, one frame's
    // worth.
    std::int16_t* Space(std::size_t) override { return pcm; }
    std::int16_t pcm[1152 * 2];
};

DecodeResult DecodeWithMad(const std::vector<std::uint8_t>& mp3, int passes, PcmSink* sink) {
    DecodeResult result;
    ScratchSink scratch;
    if (!sink) sink = &scratch;
    double start = ThreadCpu();
    for (int pass = 0; pass < passes; ++pass) {
        mad_stream stream;
        mad_frame frame;
        mad_synth synth;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
        // The whole file is one buffer, so a pass ends at the first error that is not recoverable,
        // such as running out of data.
        mad_stream_buffer(&stream, mp3.data(), mp3.size());
        for (;;) {
            if (mad_frame_decode(&frame, &stream) != 0) {
                // Recoverable errors skip just the bad frame and decoding goes on.
                if (MAD_RECOVERABLE(stream.error)) continue;
                break;
            }
            mad_synth_frame(&synth, &frame);
            const mad_pcm& out = synth.pcm;
            // Asks for 4 bytes per sample frame: two channels of 16 bits each.
            std::int16_t* pcm = sink->Space(out.length * 4u);
            for (unsigned i = 0; i < out.length; ++i) {
                pcm[2 * i] = ToPcm16(out.samples[0][i]);
                // A mono frame has its single channel copied into both slots.
                pcm[2 * i + 1] = ToPcm16(out.samples[out.channels > 1 ? 1 : 0][i]);
            }
            // The frame count adds up over all passes; rate and channels come from the last frame
            // decoded.
            result.frames += out.length;
            result.rate = out.samplerate;
            result.channels = out.channels;
        }
        mad_synth_finish(&synth);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    }
    result.cpuSeconds = ThreadCpu() - start;
    // Keep the conversion from being optimised away.
    if (scratch.pcm[0] == 12345 && scratch.pcm[1] == -12345) std::fputc(' ', stderr);
    return result;
}

std::string MakeTestMp3(const std::string& dir, int seconds) {
    std::string wav = dir + "/bench-sound.wav";
    std::string mp3 = dir + "/bench-sound.mp3";
    std::string length = std::to_string(seconds);
    // Two tones and noise, so the encoder has real work in every band.
    if (!Run({"sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.c_str(), "synth", length.c_str(),
              "sine", "440", "sine", "660", "pinknoise", "gain", "-6"}))
        return {};
    // lame encodes the WAV at 192 kbps. An empty string means either tool failed, and the WAV is
    // removed only after both succeed.
    if (!Run({"lame", "--quiet", "-b", "192", wav.c_str(), mp3.c_str()})) return {};
    std::remove(wav.c_str());
    return mp3;
}

}  // namespace bench
