// MP3 decoding over libmad: one MPEG audio frame (MPEG-1/2/2.5, Layers I/II/III) per call into
// signed 16-bit little-endian PCM, interleaved left/right for stereo.
//
// The engine owns one decoder. Open, Close, Reset and DecodeFrame all run on the playback
// thread; the decoder has no lock. The state carries the Layer III bit reservoir, the overlap
// buffer and the synthesis history from frame to frame, so consecutive calls must present
// consecutive frames; after a seek call Reset.
#pragma once

#include <cstdint>
#include <memory>

struct Mp3DecoderState;

// The exact values matter: the engine's frame loop acts on them.
enum Mp3DecodeResult : int {
    Mp3Ok = 0,                 // one frame decoded and written
    Mp3NeedMoreData = 1,       // no complete frame plus libmad's 8-byte guard in the input
    Mp3OutputTooSmall = 2,     // decoded, but its PCM does not fit; the state has advanced anyway
    Mp3RecoverableError = -1,  // damaged frame, lost sync, missing reservoir data: skip a byte
    Mp3FatalError = -2,        // anything else: Reset, then skip a byte
};

class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Allocates a fresh state. If allocation fails the decoder stays closed (and then DecodeFrame
    // returns Mp3Ok with nothing produced or consumed: a caller must check IsOpen).
    void Open();
    void Close();
    // Close then Open, on an open decoder only.
    void Reset();
    bool IsOpen() const { return state_ != nullptr; }

    // input is positioned on a frame header; libmad decodes the frame only when the frame and
    // 8 bytes after it lie in [input, input + inputLength). produced and consumed are 0 for every
    // result but Mp3Ok; then produced is the PCM bytes written and consumed the frame's length.
    // bitsPerSample must be 16.
    Mp3DecodeResult DecodeFrame(const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* output,
                                std::uint32_t outputCapacity, std::uint32_t* produced,
                                std::uint32_t* consumed, int bitsPerSample);

private:
    std::unique_ptr<Mp3DecoderState> state_;
};
