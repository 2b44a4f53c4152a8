// The conversion manager: codec output against independent references, and the stream rules
// the WAV playback loop relies on (sizes, partial blocks, refusals).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ByteFiles.h"
#include "platform/acm.h"

namespace {

using testsupport::Bytes;
using testsupport::ReadFile;

// The fmt chunk (padded to hold its cbSize extra bytes) and the data chunk of a sox-made file.
struct WavParts {
    Bytes format;
    Bytes data;
    const WAVEFORMATEX* Format() const { return reinterpret_cast<const WAVEFORMATEX*>(format.data()); }
};

WavParts SplitWav(const Bytes& file) {
    WavParts parts;
    std::size_t pos = 12;
    while (pos + 8 <= file.size()) {
        std::uint32_t size = testsupport::ReadLe32(&file[pos + 4]);
        std::string id(reinterpret_cast<const char*>(&file[pos]), 4);
        if (id == "fmt ") parts.format.assign(&file[pos + 8], &file[pos + 8 + size]);
        if (id == "data")
            parts.data.assign(&file[pos + 8],
                              &file[pos + 8] + std::min<std::size_t>(size, file.size() - pos - 8));
        pos += 8 + size + (size & 1);
    }
    parts.format.resize(std::max<std::size_t>(parts.format.size(), 18));
    return parts;
}

WAVEFORMATEX Format(WORD tag, WORD channels, DWORD rate, WORD bits, WORD blockAlign) {
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = blockAlign;
    f.nAvgBytesPerSec = rate * blockAlign;
    return f;
}

struct Stream {
    HACMSTREAM handle = nullptr;
    WAVEFORMATEX pcm{};
    MMRESULT openResult = 1;
    explicit Stream(const WAVEFORMATEX* src) {
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        if (acmFormatSuggest(nullptr, src, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG) != 0) return;
        openResult = acmStreamOpen(&handle, nullptr, src, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
    }
    ~Stream() {
        if (handle) acmStreamClose(handle, 0);
    }
    // One convert call as the WAV playback loop makes it; returns the PCM bytes made.
    MMRESULT Convert(const std::uint8_t* src, DWORD srcBytes, std::uint8_t* dst, DWORD dstBytes, DWORD* made,
                     DWORD flags = 0) {
        ACMSTREAMHEADER h{};
        h.cbStruct = sizeof h;
        h.pbSrc = const_cast<std::uint8_t*>(src);
        h.cbSrcLength = srcBytes;
        h.pbDst = dst;
        h.cbDstLength = dstBytes;
        MMRESULT r = acmStreamPrepareHeader(handle, &h, 0);
        if (r == 0) r = acmStreamConvert(handle, &h, flags);
        if (r == 0) r = acmStreamUnprepareHeader(handle, &h, 0);
        *made = h.cbDstLengthUsed;
        EXPECT_EQ(h.cbSrcLengthUsed, srcBytes);
        return r;
    }
};

// Converts a whole data chunk the way the playback loop does: ask how many source bytes fill
// the destination, read at most that and at most `cap` bytes, convert.
Bytes ConvertLikeThePlayer(Stream& s, const Bytes& data, DWORD dstSize, DWORD cap) {
    Bytes out;
    Bytes block(dstSize);
    std::size_t consumed = 0;
    while (consumed < data.size()) {
        DWORD want = 0;
        EXPECT_EQ(acmStreamSize(s.handle, dstSize, &want, ACM_STREAMSIZEF_DESTINATION), 0u);
        DWORD n = static_cast<DWORD>(std::min<std::size_t>({want, data.size() - consumed, cap}));
        EXPECT_GT(n, 0u);
        if (n == 0) break;
        DWORD made = 0;
        EXPECT_EQ(s.Convert(&data[consumed], n, block.data(), dstSize, &made), 0u);
        consumed += n;
        out.insert(out.end(), block.begin(), block.begin() + made);
    }
    return out;
}

class AdpcmFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(AdpcmFixture, DecodesAsSoxDoes) {
    const std::string base = std::string(TOVREL_TEST_DATA) + "/engine/" + GetParam();
    WavParts wav = SplitWav(ReadFile(base + ".wav"));
    Bytes reference = ReadFile(base + ".ref.raw");
    ASSERT_FALSE(wav.data.empty());
    ASSERT_FALSE(reference.empty());
    // Destination sizes of the player's WAV blocks at this rate, and an odd read cap that cuts
    // blocks in the middle so that the stream must keep partial blocks.
    for (DWORD dst : {2048u, 4096u}) {
        for (DWORD cap : {4096u, 1000u, 77u}) {
            Stream s(wav.Format());
            ASSERT_EQ(s.openResult, 0u);
            EXPECT_EQ(ConvertLikeThePlayer(s, wav.data, dst, cap), reference)
                << "destination " << dst << ", cap " << cap;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sox, AdpcmFixture,
                         ::testing::Values("ima_mono", "ima_stereo", "ms_mono", "ms_stereo"));

// G.711 from its definition: sign, 3-bit exponent, 4-bit mantissa of the complemented
// (mu-law) or 0x55-inverted (A-law) code, scaled to 16 bits.
int MuLawReference(int code) {
    int u = ~code & 0xFF;
    int e = (u >> 4) & 7, m = u & 15;
    int magnitude = (((2 * m + 33) << e) - 33) * 4;
    return (u & 0x80) ? -magnitude : magnitude;
}
int ALawReference(int code) {
    int a = code ^ 0x55;
    int e = (a >> 4) & 7, m = a & 15;
    int magnitude = e == 0 ? (2 * m + 1) * 8 : (2 * m + 33) * (1 << (e - 1)) * 8;
    return (a & 0x80) ? magnitude : -magnitude;
}

TEST(AcmG711, EveryCodeMatchesTheFormula) {
    for (WORD tag : {WAVE_FORMAT_MULAW, WAVE_FORMAT_ALAW}) {
        WAVEFORMATEX f = Format(tag, 1, 8000, 8, 1);
        Stream s(&f);
        ASSERT_EQ(s.openResult, 0u);
        Bytes codes(256);
        for (int i = 0; i < 256; ++i) codes[i] = static_cast<std::uint8_t>(i);
        Bytes out(512);
        DWORD made = 0;
        ASSERT_EQ(s.Convert(codes.data(), 256, out.data(), 512, &made), 0u);
        ASSERT_EQ(made, 512u);
        for (int i = 0; i < 256; ++i) {
            int got = static_cast<std::int16_t>(out[2 * i] | out[2 * i + 1] << 8);
            int want = tag == WAVE_FORMAT_MULAW ? MuLawReference(i) : ALawReference(i);
            ASSERT_EQ(got, want) << "tag " << tag << " code " << i;
        }
    }
    // Known points: mu-law 0xFF and A-law 0xD5 are the smallest positive steps.
    EXPECT_EQ(MuLawReference(0xFF), 0);
    EXPECT_EQ(MuLawReference(0x80), 32124);
    EXPECT_EQ(ALawReference(0xD5), 8);
    EXPECT_EQ(ALawReference(0xAA), 32256);
}

std::vector<int> ConvertSamples(const WAVEFORMATEX* f, const Bytes& in) {
    Stream s(f);
    EXPECT_EQ(s.openResult, 0u);
    Bytes out(in.size() * 4 + 64);
    DWORD made = 0;
    EXPECT_EQ(s.Convert(in.data(), static_cast<DWORD>(in.size()), out.data(), static_cast<DWORD>(out.size()),
                        &made),
              0u);
    std::vector<int> samples;
    for (DWORD i = 0; i + 1 < made; i += 2)
        samples.push_back(static_cast<std::int16_t>(out[i] | out[i + 1] << 8));
    return samples;
}

template <typename T>
Bytes Raw(std::initializer_list<T> values) {
    Bytes b(values.size() * sizeof(T));
    std::memcpy(b.data(), std::data(values), b.size());
    return b;
}

TEST(AcmLinear, FloatIsScaledRoundedAndClipped) {
    const std::vector<int> want = {0, 16384, -16384, 32767, -32768, 32767, -32768, 0, 1};
    WAVEFORMATEX f32 = Format(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32, 4);
    EXPECT_EQ(
        ConvertSamples(&f32, Raw<float>({0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 7.5f, -3.0f, NAN, 1.0f / 32768})),
        want);
    WAVEFORMATEX f64 = Format(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 64, 8);
    EXPECT_EQ(ConvertSamples(&f64, Raw<double>({0.0, 0.5, -0.5, 1.0, -1.0, 7.5, -3.0, NAN, 1.0 / 32768})),
              want);
}

// A damaged MS ADPCM block whose step size keeps growing must clip, not overflow.
TEST(AcmAdpcm, RunawayMsAdpcmStepClips) {
    WAVEFORMATEX f = Format(WAVE_FORMAT_ADPCM, 1, 8000, 4, 256);
    Bytes block(256, 0x77);  // every code +7: the step grows by 614/256 per code
    block[0] = 1;            // predictor pair {512, -256}
    block[1] = 0xFF;         // initial step 32767
    block[2] = 0x7F;
    const std::vector<int> samples = ConvertSamples(&f, block);
    ASSERT_GT(samples.size(), 100u);
    for (int v : samples) ASSERT_TRUE(v >= -32768 && v <= 32767);
    EXPECT_EQ(samples.back(), 32767);
}

// A WAVE_FORMAT_EXTENSIBLE format with the given sub-format (1 PCM, 3 float).
Bytes Extensible(WORD channels, WORD bits, WORD subtype) {
    Bytes b(18 + 22);
    WAVEFORMATEX f =
        Format(WAVE_FORMAT_EXTENSIBLE, channels, 48000, bits, static_cast<WORD>(channels * bits / 8));
    f.cbSize = 22;
    std::memcpy(b.data(), &f, 18);
    b[18] = static_cast<std::uint8_t>(bits);  // valid bits
    const std::uint8_t guid[16] = {
        static_cast<std::uint8_t>(subtype), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(&b[24], guid, 16);
    return b;
}

TEST(AcmLinear, ExtensibleIntegerAndFloat) {
    Bytes f24 = Extensible(2, 24, 1);
    // 24-bit little-endian: the top 16 bits survive.
    EXPECT_EQ(ConvertSamples(reinterpret_cast<WAVEFORMATEX*>(f24.data()),
                             Bytes{0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x80, 0xFF, 0xFF, 0x7F}),
              (std::vector<int>{16384, -1, -32716, 32767}));
    Bytes f8 = Extensible(1, 8, 1);
    EXPECT_EQ(ConvertSamples(reinterpret_cast<WAVEFORMATEX*>(f8.data()), Bytes{0, 128, 255}),
              (std::vector<int>{-32768, 0, 32512}));
    Bytes ff = Extensible(1, 32, 3);
    EXPECT_EQ(ConvertSamples(reinterpret_cast<WAVEFORMATEX*>(ff.data()), Raw<float>({0.25f, -2.0f})),
              (std::vector<int>{8192, -32768}));
}

TEST(AcmFormats, RefusesWhatNoConverterTakes) {
    struct Case {
        const char* name;
        Bytes format;
    };
    auto plain = [](WAVEFORMATEX f) {
        Bytes b(18);
        std::memcpy(b.data(), &f, 18);
        return b;
    };
    Bytes unknownSubtype = Extensible(2, 16, 2);
    Case cases[] = {
        {"MPEG layer 3", plain(Format(0x55, 2, 44100, 0, 1))},
        {"GSM 6.10 in stereo", plain(Format(0x31, 2, 8000, 0, 65))},
        {"GSM 6.10 not in 65-byte blocks", plain(Format(0x31, 1, 8000, 0, 33))},
        {"nine channels", plain(Format(WAVE_FORMAT_PCM, 9, 8000, 16, 18))},
        {"zero channels", plain(Format(WAVE_FORMAT_MULAW, 0, 8000, 8, 1))},
        {"three channels", plain(Format(WAVE_FORMAT_MULAW, 3, 8000, 8, 3))},
        {"zero rate", plain(Format(WAVE_FORMAT_ALAW, 1, 0, 8, 1))},
        {"zero block align", plain(Format(WAVE_FORMAT_PCM, 1, 8000, 16, 0))},
        {"float of 16 bits", plain(Format(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 16, 2))},
        {"float with a wrong block align", plain(Format(WAVE_FORMAT_IEEE_FLOAT, 2, 8000, 32, 4))},
        {"IMA block too short", plain(Format(WAVE_FORMAT_IMA_ADPCM, 2, 8000, 4, 8))},
        {"IMA of 3 bits", plain(Format(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 3, 256))},
        {"MS ADPCM block too short", plain(Format(WAVE_FORMAT_ADPCM, 2, 8000, 4, 14))},
        {"extensible without its extra bytes", plain(Format(WAVE_FORMAT_EXTENSIBLE, 2, 8000, 16, 4))},
        {"extensible of an unknown sub-format", unknownSubtype},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX pcm{};
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        EXPECT_EQ(acmFormatSuggest(nullptr, reinterpret_cast<const WAVEFORMATEX*>(c.format.data()), &pcm,
                                   sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG),
                  ACMERR_NOTPOSSIBLE)
            << c.name;
    }
}

TEST(AcmFormats, SuggestsSixteenBitPcmAndKeepsPlainPcm) {
    WAVEFORMATEX ima = Format(WAVE_FORMAT_IMA_ADPCM, 2, 22050, 4, 1024);
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    ASSERT_EQ(acmFormatSuggest(nullptr, &ima, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG), 0u);
    EXPECT_EQ(pcm.nChannels, 2);
    EXPECT_EQ(pcm.nSamplesPerSec, 22050u);
    EXPECT_EQ(pcm.wBitsPerSample, 16);
    EXPECT_EQ(pcm.nBlockAlign, 4);
    // A caller asking for another tag gets nothing.
    pcm.wFormatTag = WAVE_FORMAT_MULAW;
    EXPECT_EQ(acmFormatSuggest(nullptr, &ima, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG),
              ACMERR_NOTPOSSIBLE);
    // 24-bit PCM stays 24-bit: it goes to the device unconverted.
    WAVEFORMATEX pcm24 = Format(WAVE_FORMAT_PCM, 2, 48000, 24, 6);
    WAVEFORMATEX out{};
    out.wFormatTag = WAVE_FORMAT_PCM;
    ASSERT_EQ(acmFormatSuggest(nullptr, &pcm24, &out, sizeof out, ACM_FORMATSUGGESTF_WFORMATTAG), 0u);
    EXPECT_EQ(out.wBitsPerSample, 24);
    Stream s(&pcm24);
    ASSERT_EQ(s.openResult, 0u);
    Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Bytes got(12);
    DWORD made = 0;
    ASSERT_EQ(s.Convert(in.data(), 12, got.data(), 12, &made), 0u);
    EXPECT_EQ(got, in);
}

TEST(AcmStream, SizesAndPartialBlocks) {
    // IMA mono, 256-byte blocks of 505 frames (1010 PCM bytes).
    WAVEFORMATEX ima = Format(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 4, 256);
    Stream s(&ima);
    ASSERT_EQ(s.openResult, 0u);
    DWORD n = 0;
    EXPECT_EQ(acmStreamSize(s.handle, 2048, &n, ACM_STREAMSIZEF_DESTINATION), 0u);
    EXPECT_EQ(n, 512u);  // two whole blocks fit 2048 bytes
    EXPECT_EQ(acmStreamSize(s.handle, 1009, &n, ACM_STREAMSIZEF_DESTINATION), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmStreamSize(s.handle, 300, &n, ACM_STREAMSIZEF_SOURCE), 0u);
    EXPECT_EQ(n, 1010u);

    // 100 bytes stay inside the stream: nothing comes out, and the next size asks for less.
    Bytes src(512, 0x11), dst(2048);
    DWORD made = 0;
    ASSERT_EQ(s.Convert(src.data(), 100, dst.data(), 2048, &made), 0u);
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(acmStreamSize(s.handle, 2048, &n, ACM_STREAMSIZEF_DESTINATION), 0u);
    EXPECT_EQ(n, 412u);
    ASSERT_EQ(s.Convert(src.data(), 412, dst.data(), 2048, &made), 0u);
    EXPECT_EQ(made, 2020u);
    // The end flag decodes what a last, short block holds: header sample plus 8 per 4 bytes.
    ASSERT_EQ(s.Convert(src.data(), 12, dst.data(), 2048, &made, ACM_STREAMCONVERTF_END), 0u);
    EXPECT_EQ(made, (1 + 16) * 2u);
    // Reset drops a kept partial block.
    ASSERT_EQ(s.Convert(src.data(), 100, dst.data(), 2048, &made), 0u);
    EXPECT_EQ(acmStreamReset(s.handle, 0), 0u);
    EXPECT_EQ(acmStreamSize(s.handle, 2048, &n, ACM_STREAMSIZEF_DESTINATION), 0u);
    EXPECT_EQ(n, 512u);
}

TEST(AcmStream, HandlesAreChecked) {
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    EXPECT_EQ(acmStreamConvert(nullptr, &h, 0), MMSYSERR_INVALHANDLE);
    WAVEFORMATEX mu = Format(WAVE_FORMAT_MULAW, 1, 8000, 8, 1);
    HACMSTREAM stream = nullptr;
    WAVEFORMATEX pcm = Format(WAVE_FORMAT_PCM, 1, 8000, 16, 2);
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, &mu, &pcm, nullptr, 0, 0, 0), 0u);
    std::uint8_t byte = 0xFF, out[2];
    h.pbSrc = &byte;
    h.cbSrcLength = 1;
    h.pbDst = out;
    h.cbDstLength = 2;
    EXPECT_EQ(acmStreamConvert(stream, &h, 0), ACMERR_UNPREPARED);
    EXPECT_EQ(acmStreamClose(stream, 0), 0u);
    EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_INVALHANDLE);
    // A destination format other than the suggested one is refused.
    WAVEFORMATEX pcm8 = Format(WAVE_FORMAT_PCM, 1, 8000, 8, 1);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &mu, &pcm8, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
}

}  // namespace
