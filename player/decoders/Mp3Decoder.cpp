/*
 * Keeps libmad's stream, frame and synth records and the input window in one heap state, and a
 * null state means closed. Open builds and initialises that state, Close finishes and frees it,
 * and Reset does both to drop the history carried between frames. DecodeFrame prepares the window,
 * then decodes and synthesises one frame. It then converts the PCM to 16-bit through the
 * process-wide residuals.
 */
#include "decoders/Mp3Decoder.h"

#include <cassert>
#include <new>

#include <mad.h>

#include "decoders/MadInputWindow.h"
#include "decoders/Mp3PcmConversion.h"

struct Mp3DecoderState {
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    MadInputWindow window;  // what libmad reads: see MadInputWindow.h
};

Mp3Decoder::Mp3Decoder() = default;

Mp3Decoder::~Mp3Decoder() { Close(); }

void Mp3Decoder::Open() {
    // Finishes any earlier state first, so repeated Open calls do not leak libmad records.
    Close();
    // Value-initialisation zero-fills the C records before libmad's initialisers run.
    std::unique_ptr<Mp3DecoderState> state;
    try {
        state = std::make_unique<Mp3DecoderState>();
    } catch (const std::bad_alloc&) {
        return;  // stays closed
    }
    mad_stream_init(&state->stream);
    mad_frame_init(&state->frame);
    mad_synth_init(&state->synth);
    // Stored only once all three records are initialised, so Close never finishes an uninitialised
    // one.
    state_ = std::move(state);
}

void Mp3Decoder::Close() {
    if (!state_) return;
    mad_frame_finish(&state_->frame);
    mad_stream_finish(&state_->stream);
    state_.reset();
}

void Mp3Decoder::Reset() {
    if (!state_) return;
    Close();
    Open();
}

Mp3DecodeResult Mp3Decoder::DecodeFrame(const std::uint8_t* input, std::uint32_t inputLength,
                                        std::uint8_t* output, std::uint32_t outputCapacity,
                                        std::uint32_t* produced, std::uint32_t* consumed, int bitsPerSample) {
    assert(bitsPerSample == 16);
    (void)bitsPerSample;
    *produced = 0;
    *consumed = 0;
    if (!state_) return Mp3Ok;
    Mp3DecoderState& s = *state_;

    // A new window every call; the bit reservoir lives on in the stream. The window is marked
    // synchronised, so a frame header must stand at its first byte.
    const std::uint8_t* window = s.window.Prepare(input, inputLength);
    // libmad is told inputLength, not the window's size, so the copy's zeros lie outside what it
    // may decode. next_frame still points into window, so the subtraction below gives the frame's
    // length.
    mad_stream_buffer(&s.stream, window, inputLength);
    if (mad_frame_decode(&s.frame, &s.stream) != 0) {
        if (s.stream.error == MAD_ERROR_BUFLEN) return Mp3NeedMoreData;
        return MAD_RECOVERABLE(s.stream.error) ? Mp3RecoverableError : Mp3FatalError;
    }
    mad_synth_frame(&s.synth, &s.frame);

    const mad_pcm& pcm = s.synth.pcm;
    // Widened before multiplying: for example, 1,152 stereo samples need 1,152 x 2 x 2 = 4,608
    // bytes.
    const std::uint32_t needed = std::uint32_t{pcm.length} * pcm.channels * 2;
    if (outputCapacity < needed) return Mp3OutputTooSmall;

    ConvertMadPcm(pcm.samples[0], pcm.channels == 2 ? pcm.samples[1] : nullptr, pcm.length, output,
                  Mp3Residuals());
    *produced = needed;
    *consumed = static_cast<std::uint32_t>(s.stream.next_frame - window);
    return Mp3Ok;
}
