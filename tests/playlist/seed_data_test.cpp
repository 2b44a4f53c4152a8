// The files the host seeds the player folder with: the templates expand to a playlist of the
// demo tracks and a settings file that the player reads as meant.
#include "ByteFiles.h"
#include "PlaylistFixture.h"
#include "playlist/PlaylistCatalogue.h"
#include "playlist/PlaylistFile.h"

namespace playlist_test {
namespace {

// Data folder of the source tree, holding the templates, the demo audio and the help page.
const std::filesystem::path kData = std::filesystem::path(TOVREL_SOURCE_DIR) / "data";

std::string Slurp(const std::filesystem::path& path) { return testsupport::ReadText(path); }

// Replaces every occurrence of key. Each search resumes after the inserted value, so a value that
// contains key is not expanded again: with key "%K%" and value "a%K%", the text "%K%" becomes
// "a%K%" and the loop stops.
std::string Expand(std::string text, const std::string& key, const std::string& value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

using SeedDataTest = PlaylistFixture;

TEST_F(SeedDataTest, TemplatesExpandToThePlayersDefaults) {
    // The demo tracks are copied in so that the seeded playlist points at files that exist.
    std::filesystem::copy(kData / "audio", Host(u"\\Player\\audio"));
    WriteFile(u"\\Player\\playlists\\default.pl",
              Expand(Slurp(kData / "playlists" / "default.pl.in"), "%PLAYER_FOLDER%", "\\Player\\"));
    WriteFile(u"\\Player\\playlists\\config",
              Expand(Slurp(kData / "playlists" / "config.in"), "%DEFAULT_SKIN%", "plain.xml"));

    ASSERT_TRUE(ReadSettings(*settings));
    EXPECT_EQ(std::u16string(settings->playlistName), u"default.pl");
    EXPECT_EQ(std::u16string(settings->skinName), u"plain.xml");

    ASSERT_TRUE(LoadPlaylistByName(*settings, u"\\Player\\playlists\\", settings->playlistName));
    const Playlist& p = settings->playlist;
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(p.current, 0);
    const char16_t* titles[] = {u"Morning Chords", u"Little Melody", u"Bell Tones"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::u16string(p.entries[static_cast<std::size_t>(i)].title), titles[i]);
        EXPECT_EQ(std::u16string(p.entries[static_cast<std::size_t>(i)].folder), u"\\Player\\audio\\");
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SeedDataTest, DemoTracksAreSmallAndTagged) {
    std::uintmax_t total = 0;
    int tracks = 0;
    for (const auto& e : std::filesystem::directory_iterator(kData / "audio")) {
        // Helper scripts kept beside the tracks are not counted as tracks.
        if (e.path().extension() == ".sh") continue;
        total += e.file_size();
        ++tracks;
    }
    EXPECT_EQ(tracks, 3);
    EXPECT_LT(total, 1024u * 1024u);
    const std::string mp3 = Slurp(kData / "audio" / "Morning Chords.mp3");
    ASSERT_GT(mp3.size(), 128u);
    // The last 128 bytes are an ID3v1 tag, which opens with "TAG" followed by the title.
    EXPECT_EQ(mp3.substr(mp3.size() - 128, 17), "TAGMorning Chords");
    const std::string ogg = Slurp(kData / "audio" / "Little Melody.ogg");
    // "OggS" and, below, "RIFF" are the Ogg and WAVE container signatures.
    EXPECT_EQ(ogg.substr(0, 4), "OggS");
    EXPECT_NE(ogg.find("title=Little Melody"), std::string::npos);
    const std::string wav = Slurp(kData / "audio" / "Bell Tones.wav");
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_NE(Slurp(kData / "help" / "TovrelPlayer.htm").find("<title>Tovrel Player Help</title>"),
              std::string::npos);
}

TEST_F(SeedDataTest, FixturesMatchWhatThePlayerWrites) {
    Playlist& p = settings->playlist;
    p.count = 2;
    p.current = 1;
    text::Copy(p.entries[0].path, kTextBufferSize, u"\\a.mp3");
    text::Copy(p.entries[1].path, kTextBufferSize, u"\\b.mp3");
    // The stored fixture must match the writer byte for byte for two entries with current index 1.
    EXPECT_EQ(Slurp(std::filesystem::path(TOVREL_TEST_DATA) / "playlist" / "playlist-written.pl"),
              PlaylistFileBytes(p));

    for (const char* name : {"settings-crlf", "settings-utf16-bom"}) {
        WriteFile(u"\\Player\\playlists\\config",
                  Slurp(std::filesystem::path(TOVREL_TEST_DATA) / "playlist" / name));
        ASSERT_TRUE(ReadSettings(*settings));
        EXPECT_EQ(std::u16string(settings->skinName), u"x.xml") << name;
    }
    // After the loop the name comes from the BOM fixture, which is read last. Its two mark bytes
    // are kept as the characters U+00FF and U+00FE in front of the name, so the mark is not taken
    // as a sign of UTF-16.
    EXPECT_EQ(std::u16string(settings->playlistName),
              u"\u00FF\u00FE"
              u"default.pl");
}

}  // namespace
}  // namespace playlist_test
