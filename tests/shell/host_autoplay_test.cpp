// The real home screen, headless and without a script: it presses play on the player, prints
// what plays (every track the item reports, however short), saves screenshots and ends with
// the playlist; a file: capture holds the whole run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QColor>
#include <QImage>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ItemHost.h"
#include "TestSkin.h"
#include "platform/files.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a data folder like the installed one (the test skin as its only skin)
// whose default playlist names `entries` (device paths under the player folder).
class AutoplayRun {
public:
    explicit AutoplayRun(const std::string& name) {
        root_ = fs::temp_directory_path() / ("tovrel-autoplay-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(Data() / "playlists");
        fs::create_directories(Data() / "audio");
        fs::create_directories(root_ / "device");
        WriteTestSkin(Data() / "skins");
        fs::copy_file(fs::path(TOVREL_SOURCE_DIR) / "data" / "playlists" / "config.in",
                      Data() / "playlists" / "config.in");
    }
    ~AutoplayRun() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Root() const { return root_; }
    fs::path Data() const { return root_ / "data"; }

    void SetPlaylist(const std::vector<std::string>& audioFiles) {
        std::string text = "0";
        for (const std::string& f : audioFiles) {
            text += "\r\n%PLAYER_FOLDER%audio\\" + f;
        }
        std::ofstream(Data() / "playlists" / "default.pl.in", std::ios::binary | std::ios::trunc) << text;
    }

    // Runs the host; returns its exit status, with standard output and error in Printed().
    int Run(const std::string& audio, const std::string& more = "") {
        const fs::path output = root_ / "output.txt";
        const std::string command =
            "QT_QPA_PLATFORM=offscreen '" + (fs::path(TOVREL_BIN_DIR) / "tovrel-today").string() +
            "' --headless --audio '" + audio + "' --device-root '" + (root_ / "device").string() +
            "' --player-dir '" + (root_ / "device" / "player").string() + "' --data-dir '" + Data().string() +
            "' --item 'Tovrel Player=" + PluginPath().string() + "' --shots '" + (root_ / "shots").string() +
            "' " + more + " > '" + output.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::stringstream printed;
        printed << std::ifstream(output).rdbuf();
        printed_ = printed.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Printed() const { return printed_; }
    std::size_t At(const std::string& line) const { return printed_.find(line); }

private:
    fs::path root_;
    std::string printed_;
};

bool Tool(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// Whether the line under the date holds the red text that says no sound card plays: in the
// screenshot the title bar takes y 0..25 and the date line the next 24, so it is y 50..67.
// The watermark is light blue and the date black.
bool ShowsNoSoundLine(const fs::path& shot) {
    const QImage image(QString::fromStdString(shot.string()));
    for (int y = 50; y < 68 && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 110 && c.green() < 80 && c.blue() < 80) {
                return true;
            }
        }
    }
    return false;
}

TEST(HostAutoplay, PlaysThePlaylistOnceThroughPrintingWhatPlays) {
    AutoplayRun run("demo");
    fs::copy_file(fs::path(TOVREL_SOURCE_DIR) / "data" / "audio" / "Bell Tones.wav",
                  run.Data() / "audio" / "Bell Tones.wav");
    // A short playlist (about 6 s): the shortest demo track twice.
    run.SetPlaylist({"Bell Tones.wav", "Bell Tones.wav"});
    EXPECT_EQ(run.Run("null"), 0) << run.Printed();
    // A WAV file has no tags: the entry's display name is what plays.
    ASSERT_NE(run.At("Playing 1/2: Bell Tones (\\player\\audio\\Bell Tones.wav)"), std::string::npos)
        << run.Printed();
    ASSERT_NE(run.At("Playing 2/2: Bell Tones"), std::string::npos) << run.Printed();
    EXPECT_LT(run.At("Playing 1/2"), run.At("Playing 2/2"));
    EXPECT_NE(run.At("the playlist has ended"), std::string::npos) << run.Printed();
    // One after a second, one every 3 s, and one at the end.
    EXPECT_TRUE(fs::exists(run.Root() / "shots" / "shot-000.png"));
    EXPECT_TRUE(fs::exists(run.Root() / "shots" / "shot-002.png"));
    EXPECT_FALSE(ShowsNoSoundLine(run.Root() / "shots" / "shot-000.png"));
}

TEST(HostAutoplay, TheShotIntervalIsChosenAndZeroKeepsOnlyTheLast) {
    AutoplayRun run("interval");
    fs::copy_file(fs::path(TOVREL_SOURCE_DIR) / "data" / "audio" / "Bell Tones.wav",
                  run.Data() / "audio" / "Bell Tones.wav");
    run.SetPlaylist({"Bell Tones.wav"});  // about 3 s in real time
    EXPECT_EQ(run.Run("null", "--shot-every 0"), 0) << run.Printed();
    EXPECT_NE(run.At("the playlist has ended; 1 screenshots"), std::string::npos) << run.Printed();
    EXPECT_TRUE(fs::exists(run.Root() / "shots" / "shot-000.png"));
    EXPECT_FALSE(fs::exists(run.Root() / "shots" / "shot-001.png"));
    for (const char* bad : {"--shot-every", "--shot-every 1s", "--shot-every -5"}) {
        EXPECT_EQ(run.Run("null", bad), 2) << bad;
        EXPECT_NE(run.At("--shot-every needs milliseconds"), std::string::npos) << run.Printed();
    }
}

TEST(HostAutoplay, NoSoundCardIsShownOnTheHomeScreen) {
    AutoplayRun run("nocard");
    ASSERT_TRUE(Tool("sox -n -r 8000 -c 1 -b 16 '" + (run.Data() / "audio" / "beep.wav").string() +
                     "' synth 1.5 sine 440"));
    run.SetPlaylist({"beep.wav"});
    // An ALSA configuration without any device: "auto" finds no card and plays silently.
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    EXPECT_EQ(run.Run("auto"), 0) << run.Printed();
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_NE(run.At("no sound card"), std::string::npos) << run.Printed();
    EXPECT_TRUE(ShowsNoSoundLine(run.Root() / "shots" / "shot-000.png"));
}

TEST(HostAutoplay, TracksShorterThanAPollAreAllReported) {
    AutoplayRun run("short");
    // 20 ms each: on "fast" a track is over long before anything could look at it.
    ASSERT_TRUE(Tool("sox -n -r 8000 -c 1 -b 16 '" + (run.Data() / "audio" / "tick.wav").string() +
                     "' synth 0.02 sine 440"));
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"tick.wav"},
          std::vector<std::string>{"tick.wav", "tick.wav", "tick.wav"}}) {
        run.SetPlaylist(list);
        fs::remove_all(run.Root() / "device");
        fs::create_directories(run.Root() / "device");
        const std::string count = std::to_string(list.size());
        EXPECT_EQ(run.Run("fast"), 0) << run.Printed();
        for (std::size_t i = 1; i <= list.size(); ++i) {
            EXPECT_NE(run.At("Playing " + std::to_string(i) + "/" + count + ": tick"), std::string::npos)
                << run.Printed();
        }
        EXPECT_NE(run.At("the playlist has ended"), std::string::npos) << run.Printed();
    }
}

TEST(HostAutoplay, FileCaptureOfAWholeRunEqualsTheDecodesBackToBack) {
    AutoplayRun run("capture");
    const fs::path audio = run.Data() / "audio";
    // One format for all three, so one capture file holds the run.
    const std::string wav = (audio / "c.wav").string();
    ASSERT_TRUE(
        Tool("sox -n -r 44100 -c 2 -b 16 '" + (audio / "a.wav").string() + "' synth 0.4 sine 330 sine 440"));
    ASSERT_TRUE(
        Tool("sox -n -r 44100 -c 2 -b 16 '" + (audio / "b.wav").string() + "' synth 0.5 sine 523 sine 660"));
    ASSERT_TRUE(Tool("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 0.3 square 220 vol 0.3"));
    ASSERT_TRUE(Tool("lame --quiet -b 128 '" + (audio / "a.wav").string() + "' '" +
                     (audio / "a.mp3").string() + "'"));
    ASSERT_TRUE(
        Tool("oggenc -Q -q 2 '" + (audio / "b.wav").string() + "' -o '" + (audio / "b.ogg").string() + "'"));
    fs::remove(audio / "a.wav");
    fs::remove(audio / "b.wav");
    run.SetPlaylist({"a.mp3", "b.ogg", "c.wav"});

    const fs::path capture = run.Root() / "capture.wav";
    ASSERT_EQ(run.Run("file:" + capture.string()), 0) << run.Printed();
    EXPECT_NE(run.At("Playing 3/3"), std::string::npos) << run.Printed();
    EXPECT_FALSE(fs::exists(run.Root() / "capture-2.wav")) << run.Printed();

    files::SetDeviceRoot("/");
    std::vector<std::int16_t> expected;
    for (const char* song : {"a.mp3", "b.ogg", "c.wav"}) {
        const Pcm decoded = DecodeWithEngine(audio / song, run.Root());
        ASSERT_EQ(decoded.channels, 2) << song;
        ASSERT_FALSE(decoded.samples.empty()) << song;
        expected.insert(expected.end(), decoded.samples.begin(), decoded.samples.end());
    }
    const Pcm played = ReadWav(capture);
    EXPECT_EQ(played.rate, 44100);
    ASSERT_EQ(played.samples.size(), expected.size());
    EXPECT_TRUE(played.samples == expected);
}

}  // namespace
}  // namespace shelltest
