// Resuming across restarts: the volume and the position in the current track, kept in
// "playlists\resume" and used by the first play after start-up only when the file is intact
// and names the current entry of the current playlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ItemHost.h"
#include "TestSkin.h"
#include "shell/ResumePoint.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

fs::path ResumeOf(const ItemHost& host) { return host.root() / "player" / "playlists" / "resume"; }

ResumePoint PointFor(const fs::path& song, int positionMs) {
    ResumePoint point;
    point.volume = 40;
    point.playlist = u"default.pl";
    point.entry = 0;
    point.positionMs = positionMs;
    point.path = u"\\player\\audio\\" + std::u16string(song.filename().u16string());
    return point;
}

TEST(Resume, FileFormatRoundTripsAndRefusesAnyDamage) {
    const ResumePoint point = PointFor("Morning Chords.mp3", 2500);
    const std::string text = FormatResume(point);
    ResumePoint read;
    ASSERT_TRUE(ParseResume(text, read));
    EXPECT_EQ(read.volume, 40);
    EXPECT_EQ(read.entry, 0);
    EXPECT_EQ(read.positionMs, 2500);
    EXPECT_EQ(read.playlist, u"default.pl");
    EXPECT_EQ(read.path, point.path);

    std::string edited = text;
    edited.replace(edited.find("position 2500"), 13, "position 9500");
    ResumePoint outOfRange = point;
    outOfRange.volume = 101;
    ResumePoint noPath = point;
    noPath.path.clear();
    const struct {
        const char* name;
        std::string text;
    } kDamaged[] = {
        {"empty", ""},
        {"truncated in the checksum", text.substr(0, text.size() - 3)},
        {"without its last line break", text.substr(0, text.size() - 1)},
        {"a value edited", edited},
        {"another version", "tovrel-resume 2" + text.substr(text.find('\n'))},
        {"volume out of range", FormatResume(outOfRange)},
        {"no path", FormatResume(noPath)},
        {"a line too many", text + "extra 1\n"},
    };
    for (const auto& c : kDamaged) {
        ResumePoint untouched;
        EXPECT_FALSE(ParseResume(c.text, untouched)) << c.name;
        EXPECT_EQ(untouched.positionMs, 0) << c.name;
    }
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        EXPECT_FALSE(ParseResume(text.substr(0, cut), read)) << "cut at " << cut;
    }
}

TEST(Resume, PauseWritesThePointAndTheFirstPlayAfterStartUpContinuesThere) {
    const fs::path song = DemoTracks()[0];
    std::string written;
    {
        ItemHost host({song, DemoTracks()[1]});
        host.Start();
        host.Tap(kPlayRect);
        ASSERT_TRUE(host.RunUntil([&] { return host.Status().elapsedMs >= 1200; }, 10000));
        host.Tap(kPauseRect);
        host.Run(50);
        const int pausedAt = host.Status().elapsedMs;
        std::ifstream in(ResumeOf(host), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        written = bytes.str();
        ResumePoint point;
        ASSERT_TRUE(ParseResume(written, point)) << written;
        EXPECT_EQ(point.entry, 0);
        EXPECT_EQ(point.path, u"\\player\\audio\\" + song.filename().u16string());
        EXPECT_NEAR(point.positionMs, pausedAt, 100);
        EXPECT_EQ(point.volume, 100);
    }
    // A new session on a player folder holding that file.
    ItemHost host({song, DemoTracks()[1]});
    std::ofstream(ResumeOf(host), std::ios::binary) << written;
    host.Start();
    host.Tap(kPlayRect);
    host.Run(100);
    const TodayItemStatus now = host.Status();
    EXPECT_EQ(now.entry, 0);
    EXPECT_GE(now.elapsedMs, 1100);
    EXPECT_LT(now.elapsedMs, 2500);
    // Only the first play resumes: stop and play starts from the beginning.
    host.Tap(kStopRect);
    host.Tap(kPlayRect);
    host.Run(100);
    EXPECT_LT(host.Status().elapsedMs, 800);
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Previous moves the current entry without writing the playlist file, whose index then lags
// behind the entry that played: the resume point's entry and path still bring that song back.
TEST(Resume, AfterPreviousTheSameSongContinuesAtItsPosition) {
    const std::vector<fs::path> songs = {DemoTracks()[1], DemoTracks()[0], DemoTracks()[2]};
    std::string resume;
    std::string playlist;
    {
        ItemHost host(songs);
        host.Start();
        host.Tap(kPlayRect);
        host.Tap(kNextRect);
        host.Tap(kNextRect);
        host.Tap(kPreviousRect);
        ASSERT_TRUE(host.RunUntil([&] { return host.Status().elapsedMs >= 1200; }, 10000));
        ASSERT_EQ(host.Status().entry, 1);
        DestroyWindow(host.item());  // the home screen closes while the song plays
        resume = ReadBytes(ResumeOf(host));
        playlist = ReadBytes(host.root() / "player" / "playlists" / "default.pl");
        ASSERT_EQ(playlist.substr(0, 1), "2");  // the file still names the entry before Previous
    }
    ItemHost host(songs);
    std::ofstream(ResumeOf(host), std::ios::binary) << resume;
    std::ofstream(host.root() / "player" / "playlists" / "default.pl", std::ios::binary) << playlist;
    host.Start();
    host.Tap(kPlayRect);
    host.Run(100);
    const TodayItemStatus now = host.Status();
    EXPECT_EQ(now.entry, 1);
    EXPECT_GE(now.elapsedMs, 1100);
}

TEST(Resume, VolumeIsRestoredAndAPointOfAnotherEntryOrPlaylistIsIgnored) {
    const fs::path song = DemoTracks()[0];
    const fs::path other = DemoTracks()[1];
    ResumePoint otherPlaylist = PointFor(song, 3000);
    otherPlaylist.playlist = u"party.pl";
    ResumePoint otherEntry = PointFor(other, 3000);
    otherEntry.entry = 0;
    // The playlist holds the song twice, at 0 (the current entry) and at 2: a point of the
    // later one names the same file at another entry, which becomes current and continues (the
    // playlist file is not written at every Previous or Next); the entry that was current does
    // not take its position.
    ResumePoint sameFileElsewhere = PointFor(song, 3000);
    sameFileElsewhere.entry = 2;
    // A point of the song at entry 1, which now holds another track: the song that plays (at 0)
    // is the same file but not the entry the point names.
    ResumePoint entryTakenByAnother = PointFor(song, 3000);
    entryTakenByAnother.entry = 1;
    const struct {
        const char* name;
        std::string file;
        int volume;
        bool resumes;
        int entry;  // the entry that plays
    } kCases[] = {
        {"intact", FormatResume(PointFor(song, 3000)), 40, true, 0},
        {"another playlist", FormatResume(otherPlaylist), 40, false, 0},
        {"another track at its index", FormatResume(otherEntry), 40, false, 0},
        {"the same file at another index", FormatResume(sameFileElsewhere), 40, true, 2},
        {"the same file, its entry now another track's", FormatResume(entryTakenByAnother), 40, false, 0},
        {"hand-edited",
         "tovrel-resume 1\nvolume 10\nplaylist default.pl\nentry 0\nposition 3000\npath x\ncheck 0\n", 100,
         false, 0},
    };
    for (const auto& c : kCases) {
        ItemHost host({song, other}, {u"\\player\\audio\\" + song.filename().u16string()});
        std::ofstream(ResumeOf(host), std::ios::binary) << c.file;
        host.Start();
        EXPECT_EQ(host.Status().volume, c.volume) << c.name;
        host.Tap(kPlayRect);
        host.Run(100);
        const int elapsed = host.Status().elapsedMs;
        EXPECT_EQ(host.Status().entry, c.entry) << c.name;
        if (c.resumes) {
            EXPECT_GE(elapsed, 2900) << c.name;
        } else {
            EXPECT_LT(elapsed, 1000) << c.name;
        }
    }
}

// A kill in a save leaves the temporary file beside its target; start-up removes ours, and only
// ours.
TEST(Resume, StartUpRemovesTheTemporaryFilesOfSavesCutShort) {
    ItemHost host({DemoTracks()[0]});
    const fs::path folder = host.root() / "player" / "playlists";
    for (const char* name :
         {"config.tmp", "resume.tmp", "default.pl.tmp", "rock.pl.tmp", "notes.tmp", "rock.pl"}) {
        std::ofstream(folder / name) << "x";
    }
    host.Start();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"config", "default.pl", "notes.tmp", "rock.pl"}));
}

}  // namespace
}  // namespace shelltest
