// tovrel-play as a user runs it: each kind of failure with its own message and exit status,
// and `info` describing every kind of file the player plays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "EngineMedia.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs tovrel-play with Qt's runtime folder unset, as on a machine without a session.
Outcome RunPlay(const std::string& args) {
    const std::string command = "env -u XDG_RUNTIME_DIR TOVREL_AUDIO=null \"" + std::string(TOVREL_BIN_DIR) +
                                "/tovrel-play\" " + args + " 2>&1";
    Outcome o;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) o.output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST(PlayTool, EachFailureHasItsOwnMessageAndStatus) {
    EngineMedia& m = Media();
    const auto folder = m.device.Host("a-folder");
    std::filesystem::create_directories(folder);
    const auto pipe = m.device.Host("a-pipe.ogg");
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    WriteFile(m.device.Host("notes.txt"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteFile(m.device.Host("wma.wav"),
              RiffWave({{"fmt ", FmtBody(0x0161, 2, 44100, 16, 4, 16000)}, {"data", Bytes(4000, 1)}}));
    const struct {
        const char* what;
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"missing", Quote(m.device.Host("gone.mp3")), 3, "no such file"},
        {"folder", Quote(folder), 4, "is a folder, not a file"},
        {"no known kind", Quote(m.device.Host("notes.txt")), 6,
         "not an MP3, Ogg Vorbis, Opus, FLAC or WAV file"},
        {"WAV format it cannot convert", Quote(m.device.Host("wma.wav")), 6, "format 0x0161"},
        {"no sound device", "--output none " + Quote(m.device.Host("short.wav")), 7,
         "the sound device could not be opened"},
        {"info of a missing file", "info " + Quote(m.device.Host("gone.mp3")), 3, "no such file"},
        {"info of a folder", "info " + Quote(folder), 4, "is a folder"},
        // Told from what is at the path, without opening it (an open would wait for a writer).
        {"info of a named pipe", "info " + Quote(pipe), 5, "is not a regular file"},
        {"info of text", "info " + Quote(m.device.Host("notes.txt")), 6,
         "not an MP3, Ogg Vorbis, Opus, FLAC or WAV file"},
        {"the first failure decides", Quote(folder) + " " + Quote(m.device.Host("gone.mp3")), 4,
         "no such file"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunPlay(c.args);
        EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << c.what << "\n" << o.output;
        EXPECT_EQ(o.output.find("XDG_RUNTIME_DIR"), std::string::npos) << c.what << "\n" << o.output;
    }
}

TEST(PlayTool, UnreadableFileIsToldApart) {
    const auto path = Media().device.Host("locked.wav");
    WriteFile(path, PcmWav(1, 8000, 16, Bytes(800, 0)));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (testsupport::ReadableDespitePermissions(path)) GTEST_SKIP() << "this user reads every file";
    for (const std::string& args : {Quote(path), "info " + Quote(path)}) {
        const Outcome o = RunPlay(args);
        EXPECT_EQ(o.status, 5) << args << "\n" << o.output;
        EXPECT_NE(o.output.find("cannot be read: Permission denied"), std::string::npos) << args << "\n"
                                                                                         << o.output;
    }
}

TEST(PlayTool, InfoDescribesEveryKind) {
    ASSERT_TRUE(Media().encoded);
    ASSERT_TRUE(RunTool(
        "cd '" + Media().device.Host("").string() +
        "' && flac -s -f -T TITLE=Rip mono22.wav -o mono22.flac && flac -s -f --ogg long.wav -o long.oga"
        " && opusenc --quiet --title Talk long.wav long.opus"));
    const struct {
        const char* name;
        std::vector<const char*> lines;
    } cases[] = {
        {"long.mp3",
         {": MP3\n", "  format:   MPEG-1 Layer III, 44100 Hz, stereo", "  duration: 0:03.", "  ID3v1:"}},
        {"long.ogg",
         {": Ogg Vorbis\n", "  format:   Vorbis version 0, 44100 Hz, stereo", "  duration: 0:03.000",
          "  comments: title \"\""}},
        {"mono22.flac",
         {": FLAC\n", "  format:   22050 Hz, mono, 16 bits; played as 16-bit PCM", "  duration: 0:02.000",
          "  comments: title \"Rip\""}},
        {"long.oga", {": FLAC in Ogg\n", "  format:   44100 Hz, stereo, 16 bits", "  duration: 0:03.000"}},
        {"long.opus",
         {": Opus\n", "  format:   48000 Hz (from 44100 Hz), stereo, mapping family 0",
          "  duration: 0:03.000 (3000 ms, 144000 samples", "  comments: title \"Talk\""}},
        {"mono22.wav",
         {": WAV\n", "  format:   PCM (0x0001), 22050 Hz, mono, 16 bits", "  duration: 0:02.000",
          "  tags:     none"}},
    };
    for (const auto& c : cases) {
        const Outcome o = RunPlay("info " + Quote(Media().device.Host(c.name)));
        EXPECT_EQ(o.status, 0) << c.name << "\n" << o.output;
        for (const char* line : c.lines)
            EXPECT_NE(o.output.find(line), std::string::npos) << c.name << "\n" << o.output;
    }
    const Outcome help = RunPlay("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("7  the sound device could not be opened"), std::string::npos) << help.output;
}

// info reads a file's first bytes once and decides from them, as the engine does from its sniffed
// head: an Ogg stream whose first page starts behind 20 kB of junk is still found and handed to its
// codec's reader; one behind more than 64 KiB is not, as the engine plays it not either; a cut
// Ogg Vorbis file is refused with the engine's reason.
TEST(PlayTool, InfoFindsTheFirstOggPageAsTheEngineDoes) {
    ASSERT_TRUE(Media().encoded);
    ASSERT_TRUE(RunTool("cd '" + Media().device.Host("").string() +
                        "' && flac -s -f --ogg long.wav -o head.oga && opusenc --quiet long.wav head.opus"));
    // No 0xFF (no MPEG sync) and no "OggS" in it.
    Bytes junk(20000);
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const auto behind = [](const Bytes& before, const char* name) {
        Bytes file = before;
        const Bytes song = ReadFile(Media().device.Host(name));
        file.insert(file.end(), song.begin(), song.end());
        return file;
    };
    const Bytes ogg = ReadFile(Media().device.Host("long.ogg"));
    ASSERT_GT(ogg.size(), 3000u);
    const struct {
        const char* name;
        Bytes file;
        int status;
        const char* line;
    } cases[] = {
        {"junk-then.ogg", behind(junk, "long.ogg"), 0, ": Ogg Vorbis\n"},
        {"junk-then.opus", behind(junk, "head.opus"), 0, ": Opus\n"},
        {"junk-then.oga", behind(junk, "head.oga"), 0, ": FLAC in Ogg\n"},
        {"zeros-then.ogg", behind(Bytes(70000, 0), "long.ogg"), 6,
         "not an MP3, Ogg Vorbis, Opus, FLAC or WAV"},
        {"cut.ogg", Bytes(ogg.begin(), ogg.begin() + 3000), 6, "a damaged Ogg file, given up at byte"},
    };
    for (const auto& c : cases) {
        WriteFile(Media().device.Host(c.name), c.file);
        const Outcome o = RunPlay("info " + Quote(Media().device.Host(c.name)));
        EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.output;
        EXPECT_NE(o.output.find(c.line), std::string::npos) << c.name << "\n" << o.output;
    }
}

// For an MP3, info prints what the player shows: the ID3v2 fields over the ID3v1 ones, each
// with the tag it came from, and then both tags.
TEST(PlayTool, InfoNamesTheTagEachFieldCameFrom) {
    const auto frame = [](const char* id, const std::string& latin1) {
        const std::size_t size = latin1.size() + 1;  // the encoding byte, then the text
        Bytes b(id, id + 4);
        for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(size >> shift));
        b.insert(b.end(), {0, 0, 0});
        b.insert(b.end(), latin1.begin(), latin1.end());
        return b;
    };
    const std::string title = "A title of the second tag that is longer than thirty characters";
    Bytes frames = frame("TIT2", title);
    const Bytes artist = frame("TPE1", "Second Tag Band");
    frames.insert(frames.end(), artist.begin(), artist.end());
    // An ID3v2.3 header: version 3, no flags, the size in 7-bit bytes (under 128 here).
    Bytes file = frames;
    const std::uint8_t header[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(frames.size())};
    file.insert(file.begin(), std::begin(header), std::end(header));
    const auto demo = std::filesystem::path(TOVREL_SOURCE_DIR) / "data" / "audio" / "Morning Chords.mp3";
    const Bytes audio = ReadFile(demo);  // ends with an ID3v1 tag
    ASSERT_FALSE(audio.empty());
    file.insert(file.end(), audio.begin(), audio.end());
    WriteFile(Media().device.Host("both-tags.mp3"), file);

    const Outcome o = RunPlay("info " + Quote(Media().device.Host("both-tags.mp3")));
    EXPECT_EQ(o.status, 0) << o.output;
    for (const std::string& line :
         {"  tags:     title \"" + title +
              "\" (ID3v2), artist \"Second Tag Band\" (ID3v2), album \"Tovrel Player "
              "Demo\" (ID3v1), year 2026 (ID3v1), comment \"Synthesised with sox\" (ID3v1), genre 99 "
              "(ID3v1)\n",
          "  shown:    \"Second Tag Band - " + title + "\"\n",
          std::string("  ID3v1:    title \"Morning Chords\", artist \"Tovrel Demo Band\""),
          "  ID3v2:    title \"" + title + "\", artist \"Second Tag Band\", album \"\", year none"}) {
        EXPECT_NE(o.output.find(line), std::string::npos) << line << "\n" << o.output;
    }
}

}  // namespace

// A short MP3 at the start of a large sparse file of zeros (a recorder's preallocated file):
// `info` finds the song and its length, without reading the zeros, and the engine plays it.
TEST(PlayTool, InfoOfASongPaddedWithZerosToManyTimesItsSize) {
    ASSERT_TRUE(Media().encoded);
    const auto padded = Media().device.Host("padded.mp3");
    std::filesystem::copy_file(Media().device.Host("long.mp3"), padded,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(padded, std::uintmax_t{400} << 20);
    const Outcome plain = RunPlay("info " + Quote(Media().device.Host("long.mp3")));
    const Outcome o = RunPlay("info " + Quote(padded));
    EXPECT_EQ(o.status, 0) << o.output;
    const auto durationLine = [](const std::string& text) {
        const auto at = text.find("  duration:");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_FALSE(durationLine(plain.output).empty()) << plain.output;
    EXPECT_EQ(durationLine(o.output), durationLine(plain.output)) << o.output;

    MessageLog log;
    auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    engine->SetNotifyWindow(log.Window());
    const PlayedWav got = PlayToFile(*engine, log, TempDevice::Device("padded.mp3"));
    const PlayedWav want = PlayToFile(*engine, log, TempDevice::Device("long.mp3"));
    ASSERT_EQ(got.pcm.size(), want.pcm.size());
    // The conversion's rounding residual carries over from run to run: one step of slack.
    for (std::size_t i = 0; i + 1 < got.pcm.size(); i += 2) {
        const int a = static_cast<std::int16_t>(got.pcm[i] | got.pcm[i + 1] << 8);
        const int b = static_cast<std::int16_t>(want.pcm[i] | want.pcm[i + 1] << 8);
        ASSERT_LE(std::abs(a - b), 1) << "sample " << i / 2;
    }
}
