// The level meter over finished blocks, and the device value of a volume level.
#include <gtest/gtest.h>

#include <vector>

#include "audio/PeakMeter.h"
#include "audio/WaveVolume.h"

namespace {

struct MeterCase {
    const char* name;
    int bits;
    int channels;
    std::vector<std::int64_t> samples;  // interleaved; 8-bit as unsigned bytes
    LONG left;
    LONG right;
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

std::vector<BYTE> Encode(int bits, const std::vector<std::int64_t>& samples) {
    std::vector<BYTE> bytes;
    for (auto s : samples)
        for (int k = 0; k < bits / 8; ++k)
            bytes.push_back(static_cast<BYTE>(static_cast<std::uint64_t>(s) >> (8 * k)));
    return bytes;
}

class PeakMeter : public ::testing::TestWithParam<MeterCase> {};

TEST_P(PeakMeter, MeasuresTheLargestPositiveExcursion) {
    const MeterCase& c = GetParam();
    auto bytes = Encode(c.bits, c.samples);
    PeakLevels levels = MeasurePeakLevels(bytes.data(), static_cast<DWORD>(bytes.size()), c.channels, c.bits);
    EXPECT_EQ(levels.left, c.left);
    EXPECT_EQ(levels.right, c.right);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PeakMeter,
    ::testing::Values(
        MeterCase{"s16_stereo_left_full_right_silent", 16, 2, {1000, 0, 32767, 0, -32768, 0}, 100, 0},
        MeterCase{"s16_mono_full", 16, 1, {5, 32767, -2}, 100, 100},
        MeterCase{"s16_negative_only", 16, 2, {-1, -32768, -300, -5}, 0, 0},
        MeterCase{"s16_stereo_half", 16, 2, {16384, 8192}, 50, 25},
        MeterCase{"u8_mono_191", 8, 1, {128, 191, 0, 100}, 49, 49},
        MeterCase{"u8_stereo", 8, 2, {255, 128, 0, 140}, 100, 9},
        MeterCase{"u8_below_midpoint", 8, 2, {0, 10, 127, 1}, 0, 0},
        // 24- and 32-bit samples count by their top 16 bits, not as 8-bit bytes.
        MeterCase{"s24_stereo", 24, 2, {0x7FFFFF, 0x200000, -0x800000, 0}, 100, 25},
        MeterCase{"s24_negative_only", 24, 1, {-1, -0x400000}, 0, 0},
        MeterCase{"s32_stereo", 32, 2, {0x40000000, 0x7FFFFFFF, 0x100, 0}, 50, 100},
        MeterCase{"s32_mono_low_bits_only", 32, 1, {0xFFFF, 0x7FFF}, 0, 0},
        // A trailing partial frame is not measured.
        MeterCase{"s16_partial_frame", 16, 2, {100, 100, 32767}, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PeakMeterEdges, LongBlocksFindPeaksAnywhere) {
    // 1003 frames: peaks in the middle of the block and in its last frames.
    for (int channels : {1, 2}) {
        std::vector<std::int64_t> samples(1003u * channels, -20000);
        for (std::size_t i = 0; i < samples.size(); i += 7) samples[i] = 100;
        samples[500u * channels] = 32767;                                           // left (or mono)
        samples[1002u * channels + (channels - 1)] = channels == 2 ? 16384 : 3000;  // right
        auto bytes = Encode(16, samples);
        PeakLevels levels = MeasurePeakLevels(bytes.data(), static_cast<DWORD>(bytes.size()), channels, 16);
        EXPECT_EQ(levels.left, 100) << channels;
        EXPECT_EQ(levels.right, channels == 2 ? 50 : 100) << channels;
    }
    // The right channel's peak only in the last frame, the left one only in the first.
    std::vector<std::int64_t> samples(2 * 64, 0);
    samples[0] = 16384;
    samples[127] = 32767;
    auto bytes = Encode(16, samples);
    PeakLevels levels = MeasurePeakLevels(bytes.data(), static_cast<DWORD>(bytes.size()), 2, 16);
    EXPECT_EQ(levels.left, 50);
    EXPECT_EQ(levels.right, 100);
}

TEST(PeakMeterEdges, EmptyOrMissingBlocksMeasureZero) {
    EXPECT_EQ(MeasurePeakLevels(nullptr, 100, 2, 16).left, 0);
    BYTE none[1] = {0};
    PeakLevels levels = MeasurePeakLevels(none, 0, 2, 8);
    EXPECT_EQ(levels.left, 0);
    EXPECT_EQ(levels.right, 0);
}

TEST(WaveVolume, DeviceValueOfALevel) {
    const std::pair<LONG, DWORD> cases[] = {{100, 65535}, {50, 32767}, {0, 0},  {1, 655},
                                            {99, 64879},  {56, 36699}, {-5, 0}, {250, 65535}};
    for (auto [level, value] : cases) EXPECT_EQ(WaveVolumeForLevel(level), value) << level;
}

}  // namespace
