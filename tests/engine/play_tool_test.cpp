// tovrel-play as a user runs it: each kind of failure with its own message and exit status,
// and `info` describing every kind of file the player plays.
#include <gtest/gtest.h>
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
        {"no known kind", Quote(m.device.Host("notes.txt")), 6, "not an MP3, Ogg Vorbis or WAV file"},
        {"WAV format it cannot convert", Quote(m.device.Host("wma.wav")), 6, "format 0x0161"},
        {"no sound device", "--output none " + Quote(m.device.Host("short.wav")), 7,
         "the sound device could not be opened"},
        {"info of a missing file", "info " + Quote(m.device.Host("gone.mp3")), 3, "no such file"},
        {"info of a folder", "info " + Quote(folder), 4, "is a folder"},
        {"info of text", "info " + Quote(m.device.Host("notes.txt")), 6,
         "not an MP3, Ogg Vorbis or WAV file"},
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
    if (access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads every file";
    const Outcome o = RunPlay(Quote(path));
    EXPECT_EQ(o.status, 5) << o.output;
    EXPECT_NE(o.output.find("cannot be read"), std::string::npos) << o.output;
}

TEST(PlayTool, InfoDescribesEveryKind) {
    ASSERT_TRUE(Media().encoded);
    const struct {
        const char* name;
        std::vector<const char*> lines;
    } cases[] = {
        {"long.mp3",
         {": MP3\n", "  format:   MPEG-1 Layer III, 44100 Hz, stereo", "  duration: 0:03.", "  ID3v1:"}},
        {"long.ogg",
         {": Ogg Vorbis\n", "  format:   Vorbis version 0, 44100 Hz, stereo", "  duration: 0:03.000",
          "  comments: title \"\""}},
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
