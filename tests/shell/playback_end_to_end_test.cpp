// The whole way from a tap on play to the end of the playlist, with the sound captured by the
// file backend: every track in order, exactly as the engine decodes it.
#include <gtest/gtest.h>

#include <fstream>

#include "ItemHost.h"
#include "MessageBoxHook.h"
#include "TestSkin.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/wave.h"

namespace shelltest {
namespace {

// Plays the whole playlist from a tap on play, capturing each track; returns the captures.
std::vector<Pcm> PlayThrough(ItemHost& host, std::size_t tracks) {
    const auto captures = host.root() / "captures";
    std::filesystem::create_directories(captures);
    host.CapturePerTrack(captures);
    host.Tap(kPlayRect);
    EXPECT_EQ(host.Status().playState, 1);
    EXPECT_TRUE(host.RunUntil([&] { return host.Status().playState == 0; }, 30000));
    std::vector<Pcm> played;
    for (std::size_t i = 0; i < tracks; ++i) {
        played.push_back(ReadWav(captures / ("track" + std::to_string(i) + ".wav")));
    }
    EXPECT_FALSE(std::filesystem::exists(captures / ("track" + std::to_string(tracks) + ".wav")));
    return played;
}

TEST(PlaybackEndToEnd, PlaysThePlaylistOnceThroughAndStopsOnTheFirstEntry) {
    const auto tracks = DemoTracks();
    ItemHost host(tracks);
    host.Start();
    ASSERT_EQ(host.record().cyp, DWORD(kItemHeight));

    const std::vector<Pcm> played = PlayThrough(host, tracks.size());

    const TodayItemStatus end = host.Status();
    EXPECT_EQ(end.playState, 0);
    EXPECT_EQ(end.entry, 0);
    EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn));
    EXPECT_FALSE(host.AreaHas(kPlayRect, kPlayOn));
    EXPECT_FALSE(host.AreaHas(kLevelArea, kPeakLeft));

    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Pcm reference =
            DecodeWithEngine(host.root() / "player" / "audio" / tracks[i].filename(), host.root());
        ASSERT_FALSE(reference.samples.empty()) << tracks[i];
        EXPECT_EQ(played[i].rate, reference.rate) << tracks[i];
        EXPECT_EQ(played[i].channels, reference.channels) << tracks[i];
        EXPECT_TRUE(played[i].samples == reference.samples)
            << tracks[i] << ": " << played[i].samples.size() << " samples played, "
            << reference.samples.size() << " decoded";
    }
}

TEST(PlaybackEndToEnd, KnobVolumeScalesWhatIsPlayed) {
    const auto tracks = DemoTracks();
    ItemHost host(tracks);
    host.Start();
    // The knob sits at full volume; dragging it 40 pixels left turns the volume to 56.
    const int knobX = host.FirstOnRow(kDialY + 8, kDialX - 20, 240, kKnobOff);
    ASSERT_GE(knobX, 0);
    host.Drag(knobX + 2, kDialY + 8, knobX + 2 - 40);
    const DWORD level = DWORD(56 * 655.35);

    const std::vector<Pcm> played = PlayThrough(host, tracks.size());
    DWORD device = 0;
    waveOutGetVolume(nullptr, &device);
    EXPECT_EQ(device & 0xFFFF, level);
    // From the second track on, the device starts at the new level.
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        const Pcm reference =
            DecodeWithEngine(host.root() / "player" / "audio" / tracks[i].filename(), host.root());
        ASSERT_EQ(played[i].samples.size(), reference.samples.size()) << tracks[i];
        std::size_t differing = 0;
        for (std::size_t s = 0; s < reference.samples.size(); ++s) {
            const auto expected = std::int16_t(std::int64_t(reference.samples[s]) * level / 0xFFFF);
            differing += played[i].samples[s] != expected;
        }
        EXPECT_EQ(differing, 0u) << tracks[i];
    }
}

TEST(PlaybackEndToEnd, UnplayableEntryIsPassedOverWithoutAMessage) {
    // The middle entry exists but is no audio; the last one is missing altogether.
    const auto tracks = DemoTracks();
    ItemHost host({tracks[0]}, {u"\\player\\playlists\\config", u"\\player\\audio\\missing.mp3"});
    int boxes = 0;
    testsupport::SetMessageBoxHook([&](const msgbox::Box&) {
        ++boxes;
        return IDOK;
    });
    host.Start();
    const std::vector<Pcm> played = PlayThrough(host, 1);
    testsupport::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(played[0].samples.empty());
    EXPECT_EQ(host.Status().playState, 0);
    EXPECT_EQ(host.Status().entry, 0);

    // Play on the unplayable entry itself moves on as at the end of a track: here the step
    // wraps, so the player stays stopped instead of "playing" nothing.
    host.Tap(kNextRect);
    ASSERT_EQ(host.Status().entry, 1);
    host.Tap(kPlayRect);
    host.Run(50);
    EXPECT_EQ(host.Status().playState, 0);
    EXPECT_EQ(host.Status().entry, 0);
    EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn));
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

void WritePlaylist(const ItemHost& host, const std::string& text) {
    std::ofstream(host.root() / "player" / "playlists" / "default.pl", std::ios::binary | std::ios::trunc)
        << text;
}

TEST(PlayCurrentEntry, NoPlayableEntryShowsOneMessageAndStaysStopped) {
    const struct {
        const char* name;
        std::string playlist;
    } cases[] = {
        {"empty playlist", "0"},
        {"every file missing", "1\r\n\\player\\audio\\a.mp3\r\n\\player\\audio\\b.ogg"},
    };
    for (const auto& c : cases) {
        ItemHost host(DemoTracks());
        WritePlaylist(host, c.playlist);
        host.Start();
        std::vector<msgbox::Box> boxes;
        testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
            boxes.push_back(box);
            return IDOK;
        });
        host.Tap(kPlayRect);
        host.Run(50);
        testsupport::SetMessageBoxHook(nullptr);
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, u"No valid song available for playback on current playlist.") << c.name;
        EXPECT_EQ(boxes[0].caption, u"Tovrel Player") << c.name;
        EXPECT_EQ(boxes[0].owner, host.item()) << c.name;
        EXPECT_EQ(host.Status().playState, 0) << c.name;
        EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn)) << c.name;
        EXPECT_FALSE(host.AreaHas(kPlayRect, kPlayOn)) << c.name;
    }
}

TEST(PlayCurrentEntry, MissingCurrentFilePlaysTheNextExistingEntry) {
    wave::SetBackend("null");
    ItemHost host(DemoTracks());
    // Current is entry 1, whose file is missing; entry 2 is the Ogg Vorbis demo track.
    WritePlaylist(host,
                  "1\r\n\\player\\audio\\Morning Chords.mp3\r\n\\player\\audio\\gone.mp3\r\n"
                  "\\player\\audio\\Little Melody.ogg");
    host.Start();
    host.Tap(kPlayRect);
    const TodayItemStatus status = host.Status();
    EXPECT_EQ(status.playState, 1);
    EXPECT_EQ(status.entry, 2);
    EXPECT_EQ(text::Utf16ToUtf8(status.title), "Little Melody");
}

// An unplayable entry reached by Previous is passed over backwards, so Previous gets past it;
// where the step back would wrap, playback stops on the first entry.
TEST(PlayCurrentEntry, PreviousPassesOverAnUnplayableEntryBackwards) {
    wave::SetBackend("null");
    const std::string mp3 = "\\player\\audio\\Morning Chords.mp3";
    const std::string ogg = "\\player\\audio\\Little Melody.ogg";
    const std::string broken = "\\player\\playlists\\config";  // exists, but is no audio
    {
        ItemHost host(DemoTracks());
        WritePlaylist(host, "2\r\n" + mp3 + "\r\n" + broken + "\r\n" + ogg);
        host.Start();
        host.Tap(kPlayRect);
        ASSERT_EQ(host.Status().entry, 2);
        host.Tap(kPreviousRect);
        EXPECT_EQ(host.Status().entry, 0);
        EXPECT_EQ(host.Status().playState, 1);
        EXPECT_EQ(text::Utf16ToUtf8(host.Status().title), "Morning Chords");
    }
    {
        ItemHost host(DemoTracks());
        WritePlaylist(host, "1\r\n" + broken + "\r\n" + ogg);
        host.Start();
        host.Tap(kPlayRect);
        ASSERT_EQ(host.Status().entry, 1);
        host.Tap(kPreviousRect);
        EXPECT_EQ(host.Status().entry, 0);
        EXPECT_EQ(host.Status().playState, 0);
        EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn));
    }
}

// Without a sound device nothing about the entries is wrong: one message, stopped, and the
// playlist as it was.
TEST(PlayCurrentEntry, NoSoundDeviceShowsOneMessageAndKeepsTheCurrentEntry) {
    ItemHost host(DemoTracks());
    WritePlaylist(host, "1\r\n\\player\\audio\\Morning Chords.mp3\r\n\\player\\audio\\Little Melody.ogg");
    host.Start();
    wave::SetBackend("none");
    std::vector<msgbox::Box> boxes;
    testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
        boxes.push_back(box);
        return IDOK;
    });
    host.Tap(kPlayRect);
    host.Run(50);
    testsupport::SetMessageBoxHook(nullptr);
    wave::SetBackend("null");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"No sound device could be opened.");
    EXPECT_EQ(boxes[0].caption, u"Tovrel Player");
    EXPECT_EQ(boxes[0].owner, host.item());
    EXPECT_EQ(host.Status().playState, 0);
    EXPECT_EQ(host.Status().entry, 1);
    EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn));
    std::ifstream stored(host.root() / "player" / "playlists" / "default.pl", std::ios::binary);
    EXPECT_EQ(stored.get(), '1');
}

}  // namespace
}  // namespace shelltest
