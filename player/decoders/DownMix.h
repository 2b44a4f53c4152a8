// Down-mixing of 3 to 8 channels to stereo, so that multichannel Ogg Vorbis and WAV files play
// on the two-channel output with levels, seeking and durations as for stereo.
//
// Each output side takes its own speakers whole, the centre and rear speakers at -3 dB
// (0.7071), and drops the LFE channel; each side's coefficients are then scaled to sum to 1, so
// that no mix of full-scale channels can clip.
//
// Threads: a DownMix is immutable after it is made; Mix may run on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Speaker bits of WAVE_FORMAT_EXTENSIBLE's channel mask.
namespace speaker {
constexpr std::uint32_t FRONT_LEFT = 0x1, FRONT_RIGHT = 0x2, FRONT_CENTER = 0x4, LOW_FREQUENCY = 0x8;
constexpr std::uint32_t BACK_LEFT = 0x10, BACK_RIGHT = 0x20, FRONT_LEFT_OF_CENTER = 0x40;
constexpr std::uint32_t FRONT_RIGHT_OF_CENTER = 0x80, BACK_CENTER = 0x100, SIDE_LEFT = 0x200;
constexpr std::uint32_t SIDE_RIGHT = 0x400;
}  // namespace speaker

class DownMix {
public:
    static constexpr int MAX_CHANNELS = 8;
    // Fixed point of the coefficients: exact to far below one 16-bit step for 8 channels.
    static constexpr int COEFFICIENT_BITS = 24;

    // Vorbis channel order (Vorbis I, section 4.3.9) for 3 to 8 channels; nothing otherwise.
    static std::optional<DownMix> ForVorbis(int channels);
    // The speakers of a channel mask, in mask bit order, for 3 to 8 channels; a mask of 0, or
    // one that names fewer speakers than needed for both sides, takes the default order of
    // WAVEFORMATEX files (3: L R C; 4: L R BL BR; 5: + C; 6: 5.1; 7: 6.1 with a back centre;
    // 8: 7.1 with sides). Channels beyond the mask's speakers are dropped.
    static std::optional<DownMix> ForWave(int channels, std::uint32_t mask);

    int Channels() const { return channels_; }
    // The coefficients of input channel c for the left and right output, as fractions.
    double Left(int c) const;
    double Right(int c) const;

    // Mixes frames of interleaved 16-bit little-endian input (Channels() samples each) into
    // 16-bit little-endian stereo, rounded to nearest. in and out must not overlap.
    void Mix(const std::uint8_t* in, std::size_t frames, std::uint8_t* out) const;

private:
    static std::optional<DownMix> FromSpeakers(int channels,
                                               const std::array<std::uint32_t, MAX_CHANNELS>& where);
    int channels_ = 0;
    std::array<std::int64_t, MAX_CHANNELS> left_{};
    std::array<std::int64_t, MAX_CHANNELS> right_{};
};
