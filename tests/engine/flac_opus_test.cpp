// The FLAC and Opus kinds against decoders that are not ours: `flac -d` (byte for byte) and
// `opusdec --no-dither` (within one step), on files made here by the Debian encoders; their
// seeks, lengths, tags and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "EngineMedia.h"
#include "decoders/DownMix.h"
#include "engine/FlacSource.h"
#include "engine/OpusSource.h"
#include "engine/SourceTable.h"

namespace {

// Every test here gets its engine this way, so the state messages land in the given log.
std::unique_ptr<PlayerEngine> NewEngine(MessageLog& log) {
    auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    engine->SetNotifyWindow(log.Window());
    return engine;
}

// The host folder behind the test device; tool commands cd into it so that file names stay
// relative.
std::string Dir() { return Media().device.Host("").string(); }

// Signed little-endian PCM of the given depth (8-bit unsigned): a sweep with a little noise.
Bytes Signal(int channels, int rate, double seconds, int bits, std::uint32_t seed = 7) {
    // A fixed seed gives the same signal on every run, so encoded files and their references
    // repeat.
    std::mt19937 noise(seed);
    const int frames = static_cast<int>(seconds * rate);
    const int bytes = bits / 8;
    Bytes pcm;
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        // The per-sample phase step follows a frequency that rises linearly from 200 Hz to 3200 Hz
        // over the signal. Channel c plays c + 1 times that phase, so the channels differ.
        phase += 2 * M_PI * (200.0 + 3000.0 * i / frames) / rate;
        for (int c = 0; c < channels; ++c) {
            const double v =
                0.6 * std::sin(phase * (c + 1)) + 0.05 * (static_cast<int>(noise() % 2001) - 1000) / 1000.0;
            // A peak of 0.6 plus at most 0.05 of noise stays inside full scale: at 16 bits the
            // largest magnitude is about 0.65 * 32767 = 21299, so no sample clips.
            const auto s = static_cast<std::int32_t>(std::lround(v * ((1 << (bits - 1)) - 1)));
            // Only 8-bit samples are offset by 128. Wider ones keep two's complement and their low
            // `bytes` bytes are written little-endian, e.g. -1 at 24 bits as FF FF FF.
            const std::uint32_t stored =
                bits == 8 ? static_cast<std::uint32_t>(s + 128) : static_cast<std::uint32_t>(s);
            for (int b = 0; b < bytes; ++b) pcm.push_back(static_cast<std::uint8_t>(stored >> (8 * b)));
        }
    }
    return pcm;
}

// Encodes name.wav (written from pcm) with the command, then decodes the result with flac -d to
// name.raw; returns the reference PCM.
Bytes EncodeFlac(const std::string& name, int channels, int rate, int bits, const Bytes& pcm,
                 const std::string& options, const std::string& out) {
    // The WAV is written to name.wav in the device folder, where the tools below read it.
    Media().device.Write(name + ".wav", PcmWav(channels, rate, bits, pcm));
    const std::string d = Dir();
    // The decode asks for signed little-endian raw output whatever the depth, and adds --ogg only
    // when the output ends in .oga. The commands are chained with &&, so a failed encode skips the
    // decode. An empty result means a tool failed, and every caller asserts against that.
    if (!RunTool("cd '" + d + "' && flac -s -f " + options + " " + name + ".wav -o " + out +
                 " && flac -s -f -d " + (out.ends_with(".oga") ? "--ogg " : "") +
                 "--force-raw-format --endian=little --sign=signed " + out + " -o " + name + ".raw")) {
        return {};
    }
    return ReadFile(Media().device.Host(name + ".raw"));
}

// What a source gives from where it stands to its end, block by block as the run loop asks.
Bytes ReadToEnd(PlaybackSource& source, std::size_t most = SIZE_MAX) {
    // The block has the source's own block size; `fill.free` counts the bytes still empty in it.
    const OutputFormat out = source.Output();
    Bytes block(static_cast<std::size_t>(out.blockSize));
    Bytes all;
    // This stop flag is never set, so each Decode call runs to completion.
    const std::atomic<bool> stop{false};
    OutputBlock fill{block.data(), out.blockSize, out.blockSize};
    // `most` is checked only before each pass, so the result can overshoot it by up to one block.
    // The pass limit keeps a source that never ends from hanging the test.
    for (int passes = 0; passes < 1000000 && all.size() < most; ++passes) {
        FillStep step = source.Read(fill);
        if (step == FillStep::Decode) step = source.Decode(fill, stop);
        const bool last = step == FillStep::End || step == FillStep::Failed;
        // A block is handed over when the source ends or fails, reports it full, or has less room
        // left than MinRoom (taken as at least 1).
        if (last || step == FillStep::BlockFull || fill.free < std::max(source.MinRoom(), 1)) {
            // The bytes written are size minus free; resetting free reuses the same buffer for the
            // next block.
            all.insert(all.end(), block.begin(), block.begin() + (fill.size - fill.free));
            fill.free = fill.size;
        }
        if (last) break;
    }
    return all;
}

template <typename Source>
std::unique_ptr<Source> OpenDirect(const std::string& name) {
    // The head holds at most SniffHead::kBytes bytes from the file's start. Opening the class
    // directly skips kind detection.
    SniffHead head;
    head.bytes = ReadFile(Media().device.Host(name));
    if (head.bytes.size() > SniffHead::kBytes) head.bytes.resize(SniffHead::kBytes);
    auto source = std::make_unique<Source>();
    // Any open error gives null, which callers assert on.
    if (source->Open(TempDevice::Device(name).c_str(), head).error != OpenError::None) return nullptr;
    return source;
}

// The Ogg page at `at` gets its checksum again after an edit.
void FixOggCrc(Bytes& file, std::size_t at) {
    // The page length is 27 header bytes, plus one lacing value per segment (byte 26 counts them),
    // plus the sum of those lacing values.
    const std::size_t length = 27 + file[at + 26] + [&] {
        std::size_t body = 0;
        for (int i = 0; i < file[at + 26]; ++i) body += file[at + 27 + i];
        return body;
    }();
    // The checksum field (bytes 22 to 25) is zeroed before summing, because the Ogg CRC is defined
    // over the page with that field cleared.
    std::memset(&file[at + 22], 0, 4);
    std::uint32_t crc = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        crc ^= std::uint32_t{file[i]} << 24;
        // CRC-32 with polynomial 0x04C11DB7, start value 0, most significant bit first and no
        // final inversion.
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    // The checksum is stored little-endian.
    for (int i = 0; i < 4; ++i) file[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Little-endian 16-bit samples of a and b differ by at most one step, and they have one length.
::testing::AssertionResult WithinOneStep(const Bytes& a, const Bytes& b) {
    // Returning an AssertionResult lets a failure name the first differing sample. A length
    // mismatch fails before any sample is compared.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " bytes against " << b.size();
    // A trailing odd byte is not compared.
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        const int x = static_cast<std::int16_t>(a[i] | a[i + 1] << 8);
        const int y = static_cast<std::int16_t>(b[i] | b[i + 1] << 8);
        if (std::abs(x - y) > 1)
            return ::testing::AssertionFailure() << "sample " << i / 2 << ": " << x << " against " << y;
    }
    return ::testing::AssertionSuccess();
}

Bytes Mixed(const DownMix& mix, const Bytes& pcm) {
    // Input is read as 16-bit samples of mix.Channels() channels and written as 16-bit stereo: six
    // channels give 12 bytes in and 4 bytes out per frame.
    Bytes out(pcm.size() / static_cast<std::size_t>(mix.Channels() * 2) * 4);
    mix.Mix(pcm.data(), pcm.size() / static_cast<std::size_t>(mix.Channels() * 2), out.data());
    return out;
}

TEST(Flac, PlaysAsFlacDecodesIt) {
    struct Case {
        const char* name;
        int channels, rate, bits;
        const char* options;
        const char* file;
    };
    const Case cases[] = {
        {"16-bit stereo", 2, 44100, 16, "", "s16.flac"},
        {"24-bit stereo at 96 kHz", 2, 96000, 24, "", "s24.flac"},
        {"16-bit mono", 1, 22050, 16, "", "m16.flac"},
        {"8-bit mono", 1, 8000, 8, "", "m8.flac"},
        {"16-bit stereo in Ogg", 2, 44100, 16, "--ogg", "s16.oga"},
        {"variable block sizes, no seek table", 2, 44100, 16, "--no-seektable -b 1152", "nost.flac"},
        {"6 channels down-mixed", 6, 48000, 16, "--channel-map=none", "c6.flac"},
        {"6 channels of 24 bits down-mixed", 6, 44100, 24, "--channel-map=none", "c6-24.flac"},
    };
    MessageLog log;
    auto engine = NewEngine(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stem of the file name, e.g. s16 from s16.flac; the source WAV then becomes
        // s16-src.wav.
        const std::string stem = std::string(c.file).substr(0, std::string(c.file).find('.'));
        // 1.7 s is 74970 frames at 44.1 kHz and 13600 frames at 8 kHz; the 1700 ms duration
        // expected below holds at every rate here.
        const double seconds = 1.7;
        Bytes want = EncodeFlac(stem + "-src", c.channels, c.rate, c.bits,
                                Signal(c.channels, c.rate, seconds, c.bits), c.options, c.file);
        ASSERT_FALSE(want.empty());
        if (c.bits == 8) {
            // flac's raw output is signed even at 8 bits, so the reference is shifted by 128 to
            // compare with unsigned WAV bytes.
            for (std::uint8_t& b : want) b = static_cast<std::uint8_t>(b + 128);  // WAV's 8 bits are unsigned
        }
        const PlayedWav got = PlayToFile(*engine, log, TempDevice::Device(c.file));
        EXPECT_EQ(engine->GetKind(), SourceKind::FlacFile);
        EXPECT_EQ(engine->GetDuration(), 1700);
        EXPECT_EQ(got.rate, c.rate);
        if (c.channels <= 2) {
            EXPECT_EQ(got.channels, c.channels);
            EXPECT_EQ(got.bits, c.bits);
            EXPECT_TRUE(got.pcm == want) << got.pcm.size() << " bytes against " << want.size();
        } else {
            // The reference's top 16 bits through the same down-mix as WAV files of 5.1.
            if (c.bits == 24) {
                // Above two channels the output is 16-bit stereo. A 24-bit reference is first cut
                // to its top two bytes per sample, and the comparison allows one step of
                // difference.
                Bytes top;
                for (std::size_t i = 0; i + 2 < want.size(); i += 3)
                    top.insert(top.end(), {want[i + 1], want[i + 2]});
                want = top;
            }
            EXPECT_EQ(got.channels, 2);
            EXPECT_EQ(got.bits, 16);
            // Mask 0x3F is the six-speaker WAVE layout: front left, front right, centre, LFE, back
            // left, back right.
            EXPECT_TRUE(WithinOneStep(got.pcm, Mixed(*DownMix::ForWave(6, 0x3F), want)));
        }
    }
}

TEST(Flac, SeeksLandOnTheSampleAndPlayOnAsTheReference) {
    // One signal in three containers: with a seek table, without one, and in Ogg.
    for (const char* options : {"", "--no-seektable", "--ogg"}) {
        SCOPED_TRACE(options);
        // The name comes from the options. An empty string gives seek1, --no-seektable (whose
        // fourth character is 'o') gives seek2, and --ogg (fourth character 'g') gives seek3 with
        // the .oga extension.
        const std::string file = std::string("seek") +
                                 (options[0] == '\0'  ? "1"
                                  : options[3] == 'o' ? "2"
                                                      : "3") +
                                 (std::strcmp(options, "--ogg") == 0 ? ".oga" : ".flac");
        const int rate = 44100;
        const Bytes want = EncodeFlac("seek-src", 2, rate, 16, Signal(2, rate, 4.0, 16, 3), options, file);
        ASSERT_FALSE(want.empty());
        auto source = OpenDirect<FlacSource>(file);
        ASSERT_TRUE(source);
        // The list seeks backwards as well as forwards (17 after 3999, 500 after 3000), and 3999
        // ms lands 45 frames from the end.
        for (int ms : {0, 1, 999, 1234, 2500, 3999, 17, 3000, 500}) {
            std::int64_t frame = 0;
            ASSERT_TRUE(source->Seek(ms, frame)) << ms;
            // The frame a seek lands on is ms * rate / 1000 rounded down: 1234 ms -> 54419.4 ->
            // 54419.
            EXPECT_EQ(frame, static_cast<std::uint32_t>(std::int64_t{ms} * rate / 1000));
            const Bytes got = ReadToEnd(*source, 20000);
            const std::size_t at = static_cast<std::size_t>(frame) * 4;
            // Near the end fewer than 20000 bytes remain: at 3999 ms only (176400 - 176355) * 4 =
            // 180 bytes are left, and that is all the assertion then requires.
            const std::size_t n = std::min(got.size(), want.size() - at);
            ASSERT_GE(n, std::min<std::size_t>(20000, want.size() - at));
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                                   want.begin() + static_cast<std::ptrdiff_t>(at)))
                << "after a seek to " << ms << " ms";
        }
        std::int64_t frame = 0;
        // 4000 ms is frame 176400, the full length of the 4 s signal.
        EXPECT_FALSE(source->Seek(4000, frame));  // the end is no place to seek to
        // After all the seeks, a rewind must give back the whole reference.
        source->Rewind();
        EXPECT_TRUE(ReadToEnd(*source) == want);
    }
}

// Bytes of the STREAMINFO block of a native file (after "fLaC" and the block header).
constexpr std::size_t kStreamInfo = 8;

void SetTotalSamples(Bytes& file, std::uint64_t total) {
    // 36 bits, after 10 bytes of block sizes and 20 bits rate, 3 channels, 5 depth.
    std::uint8_t* p = &file[kStreamInfo + 13];
    // The high nibble of byte 13 is the low part of the bit depth and is kept. Its low nibble
    // takes bits 32 to 35, and the next four bytes take bits 31 to 0 big-endian. For example,
    // 44100 * 50 = 2205000 = 0x21A548 is written as nibble 0, then 00 21 A5 48.
    p[0] = static_cast<std::uint8_t>((p[0] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
}

TEST(Flac, TheStreamInfoIsCheckedAgainstTheFrames) {
    const Bytes want = EncodeFlac("lie-src", 2, 44100, 16, Signal(2, 44100, 2.0, 16, 9), "", "lie.flac");
    ASSERT_FALSE(want.empty());
    const Bytes good = ReadFile(Media().device.Host("lie.flac"));
    struct Case {
        const char* name;
        void (*edit)(Bytes&);
        OpenError error;
        std::int32_t duration;
    };
    // Byte 10 is the top of the 20-bit rate, so xor 0x10 turns 0x0AC44 into 0x1AC44 = 109636 Hz.
    // Bit 1 of byte 12 is the lowest channel bit, turning a stored 1 (stereo) into 0 (mono). Bytes
    // 2 and 3 set the largest block to 16. Resizing to 18 bytes leaves only 10 bytes of
    // STREAMINFO.
    const Case cases[] = {
        {"length unknown: measured", [](Bytes& f) { SetTotalSamples(f, 0); }, OpenError::None, 2000},
        {"longer than the frames: a cut file plays what it holds",
         [](Bytes& f) { SetTotalSamples(f, 44100 * 50); }, OpenError::None, 2000},
        {"shorter than the frames", [](Bytes& f) { SetTotalSamples(f, 44100); }, OpenError::Damaged, 0},
        {"another rate", [](Bytes& f) { f[kStreamInfo + 10] ^= 0x10; }, OpenError::Damaged, 0},
        {"another channel count", [](Bytes& f) { f[kStreamInfo + 12] ^= 0x02; }, OpenError::Damaged, 0},
        {"largest block smaller than the frames'",
         [](Bytes& f) { f[kStreamInfo + 2] = 0, f[kStreamInfo + 3] = 16; }, OpenError::Damaged, 0},
        {"no STREAMINFO at all", [](Bytes& f) { f.resize(4 + 4 + 10); }, OpenError::Damaged, 0},
    };
    MessageLog log;
    auto engine = NewEngine(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.edit(file);
        // Every case reuses one path, so a case that plays closes the engine before the next case
        // overwrites the file.
        const std::u16string path = Media().device.Write("lie-edit.flac", file);
        // OpenSource alone reports the error and kind of a refusal without playing.
        const OpenedSource opened = OpenSource(path.c_str());
        EXPECT_EQ(opened.failure.error, c.error);
        if (c.error != OpenError::None) {
            // A refused file is still reported as FLAC, so the refusal names a damaged FLAC file.
            EXPECT_EQ(opened.failure.kind, SourceKind::FlacFile);
            continue;
        }
        const PlayedWav got = PlayToFile(*engine, log, path);
        EXPECT_EQ(engine->GetDuration(), c.duration);
        EXPECT_TRUE(got.pcm == want);
        engine->Close();
    }
    // Cut in the middle: the duration is what is there, and it plays to its end.
    Bytes cut = good;
    // Half of a 2 s file leaves about 1 s of frames; the test allows 500 to 1500 ms.
    cut.resize(cut.size() / 2);
    const std::u16string path = Media().device.Write("lie-edit.flac", cut);
    const PlayedWav got = PlayToFile(*engine, log, path);
    const std::int32_t ms = engine->GetDuration();
    EXPECT_GT(ms, 500);
    EXPECT_LT(ms, 1500);
    // The duration may count a last frame whose header is present but whose body is cut, so the
    // audio heard may fall short of it by up to one block of 4096 frames at 4 bytes each.
    ASSERT_LE(got.pcm.size(), want.size());
    // The last frame's header is there, but not all of the frame.
    EXPECT_GE(got.pcm.size(), (static_cast<std::size_t>(ms) * 44100 / 1000 - 4096) * 4);
    // 44100 bytes are the first quarter second (11025 stereo frames), which must match exactly.
    EXPECT_TRUE(std::equal(got.pcm.begin(), got.pcm.begin() + 44100, want.begin()));
    engine->Close();
}

TEST(Flac, ADamagedFrameIsSkippedAndTheRestPlays) {
    const Bytes want = EncodeFlac("dmg-src", 2, 44100, 16, Signal(2, 44100, 2.0, 16, 11), "", "dmg.flac");
    ASSERT_FALSE(want.empty());
    Bytes file = ReadFile(Media().device.Host("dmg.flac"));
    // 40 bytes in the middle are scrambled with 0x5A, damaging one frame or a few.
    for (std::size_t i = file.size() / 2; i < file.size() / 2 + 40; ++i) file[i] ^= 0x5A;
    MessageLog log;
    auto engine = NewEngine(log);
    const PlayedWav got = PlayToFile(*engine, log, Media().device.Write("dmg-edit.flac", file));
    // At least three quarters of the audio must still come out, never more than the whole, and the
    // first third must be unchanged.
    ASSERT_GT(got.pcm.size(), want.size() * 3 / 4);
    ASSERT_LE(got.pcm.size(), want.size());
    EXPECT_TRUE(std::equal(got.pcm.begin(), got.pcm.begin() + static_cast<std::ptrdiff_t>(want.size() / 3),
                           want.begin()));
    // The run ended at the end of the stream, as after a whole file.
    EXPECT_EQ(log.CountState(PlayState::Stopped), 1u);
}

// An ID3v2 tag of `size` bytes of frames (a TIT2 frame and padding).
Bytes Id3v2Tag(std::size_t size) {
    // ID3v2.3 header: version 3, revision 0 and no flags, then the size as four 7-bit bytes (300
    // -> 0, 0, 2, 0x2C).
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    // A TIT2 frame: ten header bytes declaring a size of 7, then encoding byte 0 and the six
    // letters. The rest of `size` is zero padding.
    const Bytes frame = {'T', 'I', 'T', '2', 0, 0, 0, 7, 0, 0, 0, 'T', 'a', 'g', 'g', 'e', 'd'};
    tag.insert(tag.end(), frame.begin(), frame.end());
    tag.resize(10 + size, 0);
    return tag;
}

TEST(Flac, TagsAndAnId3v2TagInFront) {
    // The field names come in three spellings and TITLE appears twice: the tags must match
    // whatever their case, and the later TITLE must win.
    const Bytes want =
        EncodeFlac("tag-src", 2, 44100, 16, Signal(2, 44100, 1.0, 16, 5),
                   "-T TITLE=Song -T artist=Someone -T Album=Record -T TITLE=Later", "tag.flac");
    ASSERT_FALSE(want.empty());
    const Bytes flac = ReadFile(Media().device.Host("tag.flac"));
    MessageLog log;
    auto engine = NewEngine(log);
    // No tag, a small one and one of 100000 bytes; the audio and tags behind each must come out
    // the same.
    for (std::size_t tagSize : {std::size_t{0}, std::size_t{300}, std::size_t{100000}}) {
        SCOPED_TRACE(tagSize);
        Bytes file = tagSize == 0 ? Bytes{} : Id3v2Tag(tagSize);
        file.insert(file.end(), flac.begin(), flac.end());
        const PlayedWav got = PlayToFile(*engine, log, Media().device.Write("tag-id3.flac", file));
        EXPECT_EQ(engine->GetKind(), SourceKind::FlacFile);
        EXPECT_TRUE(got.pcm == want);
        TrackInfo info{};
        ASSERT_TRUE(engine->GetTrackInfo(info));
        EXPECT_EQ(std::u16string(info.title), u"Later");  // the later comment of a name wins
        EXPECT_EQ(std::u16string(info.artist), u"Someone");
        EXPECT_EQ(std::u16string(info.album), u"Record");
        engine->Close();
    }
    // A big ID3v2 tag before something that is no FLAC is still refused as before.
    Bytes notFlac = Id3v2Tag(100000);
    // 5000 bytes of filler after the tag give the open step nothing it can recognise.
    notFlac.resize(notFlac.size() + 5000, 0x11);
    // The refusal must carry some error and must not be reported as FLAC.
    const OpenedSource opened = OpenSource(Media().device.Write("id3-junk.mp3", notFlac).c_str());
    EXPECT_NE(opened.failure.kind, SourceKind::FlacFile);
    EXPECT_NE(opened.failure.error, OpenError::None);
}

// Encodes name.wav with opusenc and decodes it with opusdec at 48 kHz, undithered, to name.raw.
Bytes EncodeOpus(const std::string& name, int channels, int rate, const Bytes& pcm,
                 const std::string& options) {
    Media().device.Write(name + ".wav", PcmWav(channels, rate, 16, pcm));
    const std::string d = Dir();
    // opusdec decodes at 48 kHz with dithering off, so its output is repeatable and can be
    // compared within one step.
    if (!RunTool("cd '" + d + "' && opusenc --quiet " + options + " " + name + ".wav " + name +
                 ".opus && opusdec --quiet --no-dither --rate 48000 " + name + ".opus " + name + ".raw")) {
        return {};
    }
    return ReadFile(Media().device.Host(name + ".raw"));
}

TEST(Opus, PlaysAsOpusdecDecodesItWithTheExactLength) {
    struct Case {
        const char* name;
        int channels, rate;
        double seconds;
    };
    // The last case is 0.1 s, 4800 frames at 48 kHz.
    const Case cases[] = {
        {"stereo from 44.1 kHz", 2, 44100, 1.5},
        {"mono from 16 kHz", 1, 16000, 1.0},
        {"5.1 down-mixed", 6, 48000, 1.25},
        {"shorter than the ring", 2, 48000, 0.1},
    };
    MessageLog log;
    auto engine = NewEngine(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "opus-" + std::to_string(c.channels) + "-" + std::to_string(c.rate);
        Bytes want = EncodeOpus(name, c.channels, c.rate, Signal(c.channels, c.rate, c.seconds, 16, 13), "");
        ASSERT_FALSE(want.empty());
        const PlayedWav got = PlayToFile(*engine, log, TempDevice::Device(name + ".opus"));
        EXPECT_EQ(engine->GetKind(), SourceKind::OpusFile);
        EXPECT_EQ(got.rate, 48000);
        EXPECT_EQ(got.bits, 16);
        // The pre-skip and the end trimming leave exactly the encoder's input, at 48 kHz.
        EXPECT_EQ(want.size() / static_cast<std::size_t>(c.channels * 2),
                  static_cast<std::size_t>(std::lround(c.seconds * 48000)));
        // 1.5 s from 44.1 kHz is 66150 frames in and exactly 72000 frames at 48 kHz, so the
        // duration is 1500 ms.
        EXPECT_EQ(engine->GetDuration(), static_cast<std::int32_t>(std::lround(c.seconds * 1000)));
        if (c.channels > 2) want = Mixed(*DownMix::ForVorbis(c.channels), want);
        EXPECT_EQ(got.channels, std::min(c.channels, 2));
        EXPECT_TRUE(WithinOneStep(got.pcm, want));
    }
}

TEST(Opus, SeeksTagsAndChains) {
    // a carries the tags, b has a's layout, and m is mono, a different channel count.
    const Bytes a = EncodeOpus("chain-a", 2, 48000, Signal(2, 48000, 1.0, 16, 1),
                               "--title Song --artist Someone --album Record");
    const Bytes b = EncodeOpus("chain-b", 2, 48000, Signal(2, 48000, 0.5, 16, 2), "");
    const Bytes m = EncodeOpus("chain-m", 1, 48000, Signal(1, 48000, 0.5, 16, 3), "");
    ASSERT_FALSE(a.empty() || b.empty() || m.empty());
    const Bytes fileA = ReadFile(Media().device.Host("chain-a.opus"));
    // Writes a's file followed by a second whole Ogg Opus file under `name`, which makes a chained
    // stream, and returns the device path.
    const auto concat = [&](const std::string& name, const std::string& second) {
        Bytes f = fileA;
        const Bytes s = ReadFile(Media().device.Host(second));
        f.insert(f.end(), s.begin(), s.end());
        return Media().device.Write(name, f);
    };

    auto source = OpenDirect<OpusSource>("chain-a.opus");
    ASSERT_TRUE(source);
    TrackInfo info{};
    ASSERT_TRUE(source->GetTrackInfo(info));
    EXPECT_EQ(std::u16string(info.title), u"Song");
    EXPECT_EQ(std::u16string(info.artist), u"Someone");
    EXPECT_EQ(std::u16string(info.album), u"Record");
    // The seeks come out of order, and each lands on ms * 48 frames (750 ms -> 36000).
    for (int ms : {0, 480, 999, 20, 750}) {
        std::int64_t frame = 0;
        ASSERT_TRUE(source->Seek(ms, frame));
        // What remains after a seek must be the reference length minus 4 bytes for each frame
        // skipped.
        EXPECT_EQ(frame, static_cast<std::uint32_t>(ms * 48));
        // Sample-exact: what is left is the rest of the stream.
        EXPECT_EQ(ReadToEnd(*source).size(), a.size() - static_cast<std::size_t>(frame) * 4) << ms;
    }

    MessageLog log;
    auto engine = NewEngine(log);
    // The header's output gain (-6 dB, Q7.8) is applied as opusdec applies it.
    Bytes quieter = fileA;
    // The OpusHead packet starts at byte 28 of the first page (27 header bytes plus one lacing
    // value), and its output gain is the little-endian 16-bit value at offset 16. 0xFA00 is -1536,
    // and -1536 / 256 = -6 dB.
    quieter[28 + 16] = 0x00;
    quieter[28 + 17] = 0xFA;
    // The edited page needs its CRC computed again, or it would fail its check.
    FixOggCrc(quieter, 0);
    Media().device.Write("gain.opus", quieter);
    ASSERT_TRUE(RunTool("cd '" + Dir() + "' && opusdec --quiet --no-dither --rate 48000 gain.opus gain.raw"));
    const Bytes wantQuieter = ReadFile(Media().device.Host("gain.raw"));
    // The two references must differ, so the gain really changes the audio and the next check is
    // meaningful.
    EXPECT_FALSE(WithinOneStep(wantQuieter, a));
    EXPECT_TRUE(WithinOneStep(PlayToFile(*engine, log, TempDevice::Device("gain.opus")).pcm, wantQuieter));
    // Links of one layout play one after another; a link of another channel count ends the
    // track where it starts.
    PlayedWav got = PlayToFile(*engine, log, concat("chain-ab.opus", "chain-b.opus"));
    // 1000 ms of a plus 500 ms of b.
    EXPECT_EQ(engine->GetDuration(), 1500);
    Bytes ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    EXPECT_TRUE(WithinOneStep(got.pcm, ab));
    got = PlayToFile(*engine, log, concat("chain-am.opus", "chain-m.opus"));
    // Only a's second counts: m is mono, so the track ends where m starts.
    EXPECT_EQ(engine->GetDuration(), 1000);
    EXPECT_EQ(got.channels, 2);
    EXPECT_TRUE(WithinOneStep(got.pcm, a));
    engine->Close();
}

TEST(OggCodecs, EachCodecGoesToItsKindAndDamageIsReportedByIt) {
    EngineMedia& m = Media();
    ASSERT_FALSE(EncodeOpus("kind", 2, 48000, Signal(2, 48000, 0.3, 16), "").empty());
    ASSERT_FALSE(
        EncodeFlac("kind-src", 2, 44100, 16, Signal(2, 44100, 0.3, 16), "--ogg", "kind.oga").empty());
    const Bytes opus = ReadFile(m.device.Host("kind.opus"));
    const Bytes oga = ReadFile(m.device.Host("kind.oga"));
    Bytes badHead = opus;  // OpusHead's version byte (after the page header): a major version to come
    // 0x20 puts 2 in the upper nibble, which holds the major version.
    badHead[28 + 8] = 0x20;
    FixOggCrc(badHead, 0);
    // 200 bytes keep the Opus headers but cut the audio; 120 bytes of the Ogg FLAC file cut into
    // its headers.
    Bytes cutOpus(opus.begin(), opus.begin() + 200);
    Bytes cutOga(oga.begin(), oga.begin() + 120);
    struct Case {
        const char* name;
        Bytes bytes;
        OpenError error;
        SourceKind kind;
    };
    const Case cases[] = {
        {"Opus", opus, OpenError::None, SourceKind::OpusFile},
        {"FLAC in Ogg", oga, OpenError::None, SourceKind::FlacFile},
        {"Opus of an unknown version", badHead, OpenError::Unsupported, SourceKind::OpusFile},
        {"Opus cut after its headers", cutOpus, OpenError::Damaged, SourceKind::OpusFile},
        {"FLAC in Ogg cut in its headers", cutOga, OpenError::Damaged, SourceKind::FlacFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is written under the same .ogg name, so the kind must come from the contents.
        const OpenedSource opened = OpenSource(m.device.Write("kind-case.ogg", c.bytes).c_str());
        EXPECT_EQ(opened.failure.error, c.error);
        // An accepted file reports its kind in `kind`; a refused one reports it in `failure.kind`.
        EXPECT_EQ(c.error == OpenError::None ? opened.kind : opened.failure.kind, c.kind);
    }
}

}  // namespace

namespace {

TEST(Flac, AChainInOggEndsAtItsSecondLink) {
    // Distinct serial numbers make the second file a new link; it is also mono at 22050 Hz.
    const Bytes first = EncodeFlac("chain1-src", 2, 44100, 16, Signal(2, 44100, 1.0, 16, 21),
                                   "--ogg --serial-number=1", "chain1.oga");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(EncodeFlac("chain2-src", 1, 22050, 16, Signal(1, 22050, 1.0, 16, 22),
                            "--ogg --serial-number=2", "chain2.oga")
                     .empty());
    Bytes chain = ReadFile(Media().device.Host("chain1.oga"));
    const Bytes second = ReadFile(Media().device.Host("chain2.oga"));
    chain.insert(chain.end(), second.begin(), second.end());
    MessageLog log;
    auto engine = NewEngine(log);
    const PlayedWav got = PlayToFile(*engine, log, Media().device.Write("chain.oga", chain));
    // Only the first link is played: 1 s of stereo, byte for byte flac's decode of it.
    EXPECT_EQ(engine->GetDuration(), 1000);
    EXPECT_EQ(got.channels, 2);
    EXPECT_TRUE(got.pcm == first);
}

}  // namespace
