// The engine's operations and their messages in each state.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "EngineMedia.h"
#include "platform/text.h"

namespace {

using Entry = MessageLog::Entry;

// Keeps only the state messages, in arrival order, so tests can compare state sequences while
// ignoring the level messages in between.
std::vector<std::pair<UINT, WPARAM>> States(const MessageLog& log, std::size_t from = 0) {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (std::size_t i = from; i < log.entries.size(); ++i) {
        if (log.entries[i].message == ENGINE_MSG_STATE)
            out.emplace_back(ENGINE_MSG_STATE, log.entries[i].wParam);
    }
    return out;
}

class EngineApi : public ::testing::Test {
protected:
    // Media() comes first so the shared device root and its files exist before any test opens a
    // path on it. The null backend keeps playback silent unless a test picks another one.
    void SetUp() override {
        Media();
        UseBackend("null");
        engine.SetNotifyWindow(log.Window());
    }
    // engineOwner is declared before engine, so the reference is bound only after the engine
    // exists.
    std::unique_ptr<PlayerEngine> engineOwner = std::make_unique<PlayerEngine>();  // see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
};

// With nothing open, every call must be refused or do nothing. The 0xAB and 0x11 fill patterns
// prove that GetFormatInfo and GetTrackInfo leave the caller's records unwritten, and the empty
// log shows that no message was posted.
TEST_F(EngineApi, NothingOpen) {
    EXPECT_FALSE(engine.Play());
    EXPECT_FALSE(engine.Seek(0));
    engine.TogglePause();
    engine.Stop();
    EXPECT_EQ(engine.GetDuration(), 0);
    EXPECT_EQ(engine.GetPosition(), 0);
    FormatInfo info;
    std::memset(&info, 0xAB, sizeof info);
    engine.GetFormatInfo(info);
    EXPECT_EQ(info.channels, 0xABABABABu);
    TrackInfo track;
    std::memset(&track, 0x11, sizeof track);
    EXPECT_FALSE(engine.GetTrackInfo(track));
    EXPECT_EQ(track.year, 0x11111111);
    EXPECT_EQ(engine.GetWaveDevice(), nullptr);
    log.Pump();
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(EngineApi, PlayPauseResumeStop) {
    ASSERT_TRUE(engine.Open(TempDevice::Device("long.wav").c_str()));
    engine.TogglePause();  // stopped: nothing happens
    EXPECT_EQ(engine.GetState(), PlayState::Stopped);
    ASSERT_TRUE(engine.Play());
    EXPECT_EQ(engine.GetState(), PlayState::Playing);
    EXPECT_NE(engine.GetWaveDevice(), nullptr);
    // A second Play while playing is refused. Play on a paused engine resumes it and posts state 1
    // again, as the expected sequence below shows.
    EXPECT_FALSE(engine.Play());  // already playing
    engine.TogglePause();
    EXPECT_EQ(engine.GetState(), PlayState::Paused);
    EXPECT_TRUE(engine.Play());  // resumes
    EXPECT_EQ(engine.GetState(), PlayState::Playing);
    engine.TogglePause();
    // Stop while the thread waits for a block on a paused device.
    Sleep(50);
    engine.Stop();
    EXPECT_EQ(engine.GetState(), PlayState::Stopped);
    EXPECT_EQ(engine.GetPosition(), 0);
    log.Pump();
    const std::vector<std::pair<UINT, WPARAM>> want = {{ENGINE_MSG_STATE, 1},
                                                       {ENGINE_MSG_STATE, 2},
                                                       {ENGINE_MSG_STATE, 1},
                                                       {ENGINE_MSG_STATE, 2},
                                                       {ENGINE_MSG_STATE, 0}};
    EXPECT_EQ(States(log), want);
    // The end of the run: levels 0, 0 right before the final state.
    ASSERT_GE(log.entries.size(), 2u);
    const Entry& levels = log.entries[log.entries.size() - 2];
    EXPECT_EQ(levels.message, ENGINE_MSG_LEVELS);
    EXPECT_EQ(levels.wParam, 0u);
    EXPECT_EQ(levels.lParam, 0);
}

// The duration is 3000 ms, and a seek to exactly the duration is refused. Seek(2999) lands on
// frame floor(2999 * 44.1) = 132255, which reads back as floor(132255 / 44.1) = 2998 ms. A
// negative seek clamps to 0, and nothing is posted because the engine never played.
TEST_F(EngineApi, SeekLimitsAndPositionWhileStopped) {
    ASSERT_TRUE(engine.Open(TempDevice::Device("long.wav").c_str()));
    EXPECT_EQ(engine.GetDuration(), 3000);
    EXPECT_FALSE(engine.Seek(3000));
    EXPECT_EQ(engine.GetPosition(), 0);
    EXPECT_TRUE(engine.Seek(2999));
    EXPECT_EQ(engine.GetPosition(), 2998);  // frame 132255 of 44100 a second
    EXPECT_TRUE(engine.Seek(-5));           // as 0
    EXPECT_EQ(engine.GetPosition(), 0);
    EXPECT_TRUE(engine.Seek(1000));
    engine.Stop();  // rewinds
    EXPECT_EQ(engine.GetPosition(), 0);
    log.Pump();
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(EngineApi, OpenWhilePlayingEndsTheRunFirst) {
    ASSERT_TRUE(engine.Open(TempDevice::Device("long.wav").c_str()));
    ASSERT_TRUE(engine.Play());
    // Opening a new file ends the running one, so the queue must end with levels and then state 0,
    // and the new file must be loaded stopped, with its 250 ms duration.
    ASSERT_TRUE(engine.Open(TempDevice::Device("short.wav").c_str()));
    EXPECT_EQ(engine.GetState(), PlayState::Stopped);
    EXPECT_EQ(engine.GetDuration(), 250);
    log.Pump();
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_EQ(log.entries.back().message, ENGINE_MSG_STATE);
    EXPECT_EQ(log.entries.back().wParam, 0u);
    EXPECT_EQ(log.entries[log.entries.size() - 2].message, ENGINE_MSG_LEVELS);
    // A failed open leaves nothing open, though something was.
    EXPECT_FALSE(engine.Open(u"\\missing.mp3"));
    EXPECT_EQ(engine.GetKind(), SourceKind::None);
    EXPECT_EQ(engine.GetDuration(), 0);
    EXPECT_FALSE(engine.Play());
}

TEST_F(EngineApi, NoMessagesForARunEndedWithoutANotifyWindow) {
    ASSERT_TRUE(engine.Open(TempDevice::Device("long.wav").c_str()));
    ASSERT_TRUE(engine.Play());
    log.Pump();
    const std::size_t before = log.entries.size();
    // After the window is detached, at most one level message may still arrive, and strays must
    // stay 0, meaning nothing was posted to a null window.
    engine.SetNotifyWindow(nullptr);
    engine.TogglePause();
    engine.Stop();
    log.Pump();
    // A level message the thread was already posting when the window was detached may still
    // arrive; nothing else may, and above all no state message.
    EXPECT_LE(log.entries.size(), before + 1);
    for (std::size_t i = before; i < log.entries.size(); ++i)
        EXPECT_EQ(log.entries[i].message, ENGINE_MSG_LEVELS);
    EXPECT_EQ(log.strays, 0);
}

TEST_F(EngineApi, PlayFailsWhenTheDeviceCannotOpen) {
    ASSERT_TRUE(engine.Open(TempDevice::Device("short.wav").c_str()));
    // The "none" backend makes the device open fail. Play must then return false, stay stopped and
    // post only the levels 0, 0 message, with no state message. Switching back to null shows the
    // engine can play again.
    UseBackend("none");
    EXPECT_FALSE(engine.Play());
    EXPECT_EQ(engine.GetState(), PlayState::Stopped);
    log.Pump();
    ASSERT_EQ(log.entries.size(), 1u);  // levels 0, 0 only
    EXPECT_EQ(log.entries[0].message, ENGINE_MSG_LEVELS);
    UseBackend("null");
    EXPECT_TRUE(engine.Play());
    engine.Close();
}

TEST_F(EngineApi, FormatAndTrackInfo) {
    ASSERT_TRUE(Media().encoded);
    struct Case {
        const char* file;
        SourceKind kind;
        std::uint32_t version, layer, channels, rate;
        std::int32_t durationMs;  // within 5 % (MP3: an estimate)
    };
    // The MP3 version field is 1 for 44100 Hz and 2 for 22050 Hz, with layer 3. The Ogg and WAV
    // files have no version or layer, so both stay 0.
    const Case cases[] = {
        {"long.mp3", SourceKind::Mp3File, 1, 3, 2, 44100, 3000},
        {"mono22.mp3", SourceKind::Mp3File, 2, 3, 1, 22050, 2000},
        {"long.ogg", SourceKind::OggFile, 0, 0, 2, 44100, 3000},
        {"mono22.wav", SourceKind::WaveFile, 0, 0, 1, 22050, 2000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.Open(TempDevice::Device(c.file).c_str())) << c.file;
        EXPECT_EQ(engine.GetKind(), c.kind) << c.file;
        FormatInfo f{};
        engine.GetFormatInfo(f);
        EXPECT_EQ(f.version, c.version) << c.file;
        EXPECT_EQ(f.layer, c.layer) << c.file;
        EXPECT_EQ(f.channels, c.channels) << c.file;
        EXPECT_EQ(f.sampleRate, c.rate) << c.file;
        EXPECT_NEAR(f.durationMs, c.durationMs, c.durationMs * 0.05) << c.file;
        // The duration in the format record and GetDuration must agree exactly, even where the MP3
        // value is only an estimate.
        EXPECT_EQ(static_cast<std::int32_t>(f.durationMs), engine.GetDuration());
    }
    // WAV: no tag; the record stays as it was.
    TrackInfo track{};
    track.genre = 77;
    // The last file opened is mono22.wav.
    EXPECT_FALSE(engine.GetTrackInfo(track));
    EXPECT_EQ(track.genre, 77);
}

TEST_F(EngineApi, OggCommentsGiveTheTitle) {
    const std::string dir = Media().device.Host("").string();
    // tagged.ogg is encoded during the test. The ARTIST key is in upper case and its value
    // contains '=', so the comment must split only at the first '=' and match its key in any case.
    ASSERT_TRUE(RunTool("cd '" + dir +
                        "' && oggenc -Q -q 0 -c 'title=A Rather Long Title That Goes On And On' "
                        "-c 'ARTIST=Some=One' -c 'album=X' mono22.wav -o tagged.ogg"));
    ASSERT_TRUE(engine.Open(TempDevice::Device("tagged.ogg").c_str()));
    ASSERT_TRUE(engine.Play());
    TrackInfo track{};
    track.genre = 5;
    ASSERT_TRUE(engine.GetTrackInfo(track));  // beside the playing thread
    EXPECT_EQ(std::u16string(track.title), u"A Rather Long Title That Goes On And On");  // whole
    EXPECT_EQ(std::u16string(track.artist), u"Some=One");
    EXPECT_EQ(std::u16string(track.album), u"X");
    // The genre keeps the caller's 5, since only the title, artist and album fields are expected
    // to be filled from the Ogg comments.
    EXPECT_EQ(track.genre, 5);
    engine.Close();
}

TEST_F(EngineApi, ReadFileTrackInfoNeedsAnMp3WithATag) {
    Bytes mp3 = ReadFile(Media().device.Host("short.mp3"));
    // The appended 128-byte block starts with "TAG", with the title from byte 3 and space padding
    // after "Hello". The expected title shows the trailing spaces stripped.
    Bytes tag = {'T', 'A', 'G'};
    tag.resize(128, ' ');
    std::memcpy(&tag[3], "Hello", 5);
    mp3.insert(mp3.end(), tag.begin(), tag.end());
    const std::u16string tagged = Media().device.Write("tagged.mp3", mp3);
    TrackInfo track{};
    EXPECT_TRUE(PlayerEngine::ReadFileTrackInfo(tagged.c_str(), track));
    EXPECT_EQ(std::u16string(track.title), u"Hello");
    // The WAV file has no tag, so reading it returns false.
    EXPECT_FALSE(PlayerEngine::ReadFileTrackInfo(TempDevice::Device("short.wav").c_str(), track));
}

}  // namespace

namespace {

class EngineLevels : public EngineApi {};

// A window that is slow to read its queue finds one level message waiting, holding the latest
// values, in its place between the state messages: the run's end (levels 0, 0) overwrites the
// levels of every block written before it.
TEST_F(EngineLevels, AWaitingLevelMessageTakesTheLatestLevels) {
    // The fast backend plays the file without real-time pacing. The log is not pumped during the
    // run, so level messages queue up while the file plays.
    UseBackend("fast");
    for (const char* name : {"long.wav", "long.mp3", "long.ogg"}) {
        SCOPED_TRACE(name);
        log.entries.clear();
        ASSERT_TRUE(engine.Open(TempDevice::Device(name).c_str()));
        ASSERT_TRUE(engine.Play());
        // The loop polls every 1 ms, up to 30000 times, until the thread reaches Stopped on its
        // own.
        for (int i = 0; i < 30000 && engine.GetState() != PlayState::Stopped; ++i) Sleep(1);
        ASSERT_EQ(engine.GetState(), PlayState::Stopped);
        engine.Stop();  // waits for the ended thread: everything it posted is queued
        log.Pump();
        // Exactly three messages are expected for each kind of file: state 1, one levels message
        // holding 0, 0, and state 0.
        const std::vector<std::tuple<UINT, WPARAM, LPARAM>> want = {
            {ENGINE_MSG_STATE, 1, 0}, {ENGINE_MSG_LEVELS, 0, 0}, {ENGINE_MSG_STATE, 0, 0}};
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> got;
        for (const Entry& e : log.entries) got.emplace_back(e.message, e.wParam, e.lParam);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
