// Why Open refuses a path: one fixture per reason, with the kind that claimed the file and the
// byte where a damaged one was given up.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "EngineTestSupport.h"
#include "engine/OpenFailureText.h"
#include "engine/PlayerEngine.h"

namespace {

// One Ogg page holding a first packet of another codec than Vorbis.
Bytes OggPageOf(const std::string& packetText) {
    // Sets up a logical stream with serial number 1234, feeds it one packet and copies out each
    // page, header then body, before clearing the stream state.
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet packet{};
    Bytes body(packetText.begin(), packetText.end());
    packet.packet = body.data();
    packet.bytes = static_cast<long>(body.size());
    // Flags the packet as the first of its logical stream, so the page is marked as a
    // beginning-of-stream page.
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    Bytes out;
    // Flush forces a page out even when it is not full and returns 0 once nothing is pending; one
    // short packet fits in a single page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    return out;
}

// Takes the first part by value so it can append to that copy and return it.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(OpenFailure, EachReasonHasItsFixture) {
    TempDevice device;
    std::filesystem::create_directories(device.Host("folder"));
    // A named pipe at the path, which Open has to refuse as not a regular file.
    ASSERT_EQ(mkfifo(device.Host("pipe").c_str(), 0600), 0);
    const Bytes pcm = PcmWav(2, 8000, 16, Bytes(3200, 7));
    device.Write("locked.wav", pcm);
    // Clears every permission bit; the next line checks whether this user can read the file
    // anyway, and if so the Unreadable case is skipped at 345.
    std::filesystem::permissions(device.Host("locked.wav"), std::filesystem::perms::none);
    const bool lockedReadable = testsupport::ReadableDespitePermissions(device.Host("locked.wav"));

    // An ID3v2 header of an empty tag and no frame anywhere: claimed as MP3, given up at the
    // first of the duration scan's probe points, a ninth into the 9000 bytes of audio.
    const Bytes id3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    // The expected offset 10 + 1000 is the 10-byte ID3 header plus a ninth of these 9000 bytes.
    Bytes noFrames(9000, 0);
    // Starts with the Ogg capture pattern, followed by 0x5A filler up to 5000 bytes.
    Bytes oggJunk = {'O', 'g', 'g', 'S'};
    oggJunk.resize(5000, 0x5A);
    const Bytes fmt = FmtBody(1, 2, 8000, 16);

    // An offset of -1 accepts any byte from 1 up to the junk file's 5000. The WAV offset 12 + 8 +
    // 16 = 36 falls just past the fmt chunk, where a data chunk was expected.
    const struct {
        const char* name;
        std::u16string path;
        OpenError error;
        SourceKind kind;
        std::int64_t offset;  // -1: anywhere inside the file
    } cases[] = {
        {"plays", device.Write("ok.wav", pcm), OpenError::None, SourceKind::None, 0},
        {"nothing there", TempDevice::Device("gone.mp3"), OpenError::NoSuchFile, SourceKind::None, 0},
        {"empty path", u"", OpenError::NoSuchFile, SourceKind::None, 0},
        {"a folder", TempDevice::Device("folder"), OpenError::NotRegularFile, SourceKind::None, 0},
        {"a pipe", TempDevice::Device("pipe"), OpenError::NotRegularFile, SourceKind::None, 0},
        {"no read permission", TempDevice::Device("locked.wav"), OpenError::Unreadable, SourceKind::None, 0},
        {"text", device.Write("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}), OpenError::UnknownKind,
         SourceKind::None, 0},
        {"empty file", device.Write("empty.mp3", {}), OpenError::UnknownKind, SourceKind::None, 0},
        {"MP3 without frames", device.Write("noframes.mp3", Concat(id3, noFrames)), OpenError::Damaged,
         SourceKind::Mp3File, 10 + 1000},
        {"Ogg pages that do not frame", device.Write("junk.ogg", oggJunk), OpenError::Damaged,
         SourceKind::OggFile, -1},
        {"Ogg of another codec", device.Write("theora.ogg", OggPageOf("\x80theora\x03\x02")),
         OpenError::Unsupported, SourceKind::OggFile, 0},
        {"Opus with a header cut short", device.Write("opus.ogg", OggPageOf("OpusHead\x01\x02")),
         OpenError::Damaged, SourceKind::OpusFile, -1},
        {"WAV without a data chunk", device.Write("nodata.wav", RiffWave({{"fmt ", fmt}})),
         OpenError::Damaged, SourceKind::WaveFile, 12 + 8 + 16},
        {"WAV of no channels",
         device.Write("zero.wav", RiffWave({{"fmt ", FmtBody(1, 0, 8000, 16)}, {"data", pcm}})),
         OpenError::Damaged, SourceKind::WaveFile, 20},
        {"WAV in a format without a converter",
         device.Write("wma.wav",
                      RiffWave({{"fmt ", FmtBody(0x0161, 2, 44100, 16, 4, 16000)}, {"data", pcm}})),
         OpenError::Unsupported, SourceKind::WaveFile, 0},
    };
    // One engine serves every case, so a failed Open is checked against a source opened just
    // before it.
    auto engine = std::make_unique<PlayerEngine>();
    for (const auto& c : cases) {
        if (c.error == OpenError::Unreadable && lockedReadable) continue;  // this user reads every file
        SCOPED_TRACE(c.name);
        // A source open before must not survive a failed open.
        ASSERT_TRUE(engine->Open(device.Write("before.wav", pcm).c_str()));
        OpenFailure why;
        // Preset to a value no case expects, so a Damaged case passes only if Open wrote its own
        // offset.
        why.offset = 99;
        // Open reports success only for the first case.
        EXPECT_EQ(engine->Open(c.path.c_str(), why), c.error == OpenError::None);
        EXPECT_EQ(why.error, c.error) << DescribeOpenFailure(why);
        if (c.error == OpenError::None) {
            // The one case that succeeds opens a WAV file.
            EXPECT_EQ(engine->GetKind(), SourceKind::WaveFile);
            continue;
        }
        // Even with before.wav open, a failed Open leaves the engine holding no source.
        EXPECT_EQ(engine->GetKind(), SourceKind::None);
        EXPECT_EQ(why.kind, c.kind);
        // Exact offsets are compared only for Damaged cases; the 0 given for other reasons is
        // never checked.
        if (c.offset >= 0 && c.error == OpenError::Damaged) {
            EXPECT_EQ(why.offset, c.offset);
        }
        if (c.offset < 0) {
            EXPECT_GT(why.offset, 0);
            EXPECT_LE(why.offset, static_cast<std::int64_t>(oggJunk.size()));
        }
        EXPECT_FALSE(DescribeOpenFailure(why).empty());
    }
    engine->Close();
}

}  // namespace
