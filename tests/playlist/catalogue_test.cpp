// The catalogue of playlist files.
#include <algorithm>

#include "PlaylistFixture.h"
#include "playlist/PlaylistCatalogue.h"

namespace playlist_test {
namespace {

// The folder ends in a separator; box text is expected as this folder followed by the name.
constexpr const char16_t* kFolder = u"\\Player\\playlists\\";

class CatalogueTest : public PlaylistFixture {
protected:
    void SetUp() override {
        PlaylistFixture::SetUp();
        // Both playlists exist in every test, each holding "0".
        WriteFile(u"\\Player\\playlists\\default.pl", "0");
        WriteFile(u"\\Player\\playlists\\rock.pl", "0");
    }
    // Reads the stored settings into a fresh object, so the result shows what was saved, not what
    // is in memory.
    std::u16string SettingsName() {
        auto read = std::make_unique<Settings>();
        EXPECT_TRUE(ReadSettings(*read));
        return read->playlistName;
    }
};

TEST_F(CatalogueTest, EnumeratesOnlyPlaylistFiles) {
    WriteFile(u"\\Player\\playlists\\notes.txt", "x");
    WriteFile(u"\\Player\\playlists\\config", "x");
    WriteFile(u"\\Player\\playlists\\jazz.pl.tmp", "x");
    // Only names ending in .pl are listed: .txt, no extension and .pl.tmp are left out.
    auto names = EnumeratePlaylists(kFolder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"default.pl", u"rock.pl"}));
    EXPECT_TRUE(EnumeratePlaylists(u"\\Missing\\").empty());
}

// PlaylistExists appends .pl to the buffer in place even when it returns false. "Rock" finds
// rock.pl, so the match ignores case.
TEST_F(CatalogueTest, ExistsAppendsTheExtensionAndIgnoresCase) {
    TextBuffer name = {};
    text::Copy(name, kTextBufferSize, u"Rock");
    EXPECT_TRUE(PlaylistExists(kFolder, name));
    EXPECT_EQ(std::u16string(name), u"Rock.pl");
    text::Copy(name, kTextBufferSize, u"Jazz");
    EXPECT_FALSE(PlaylistExists(kFolder, name));
    EXPECT_EQ(std::u16string(name), u"Jazz.pl");
    text::Copy(name, kTextBufferSize, u"rock");
    EXPECT_FALSE(PlaylistExists(u"\\Missing\\", name));
}

// Creating writes "0" and makes the name current both in memory and in storage. The loaded entries
// change only after LoadPlaylistByName.
TEST_F(CatalogueTest, CreateWritesAnEmptyPlaylistAndMakesItCurrent) {
    settings->playlist.count = 1;
    text::Copy(settings->playlist.entries[0].path, kTextBufferSize, u"\\kept.mp3");
    CreatePlaylist(*settings, kFolder, u"Jazz.pl");
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\Jazz.pl"), "0");
    EXPECT_EQ(std::u16string(settings->playlistName), u"Jazz.pl");
    EXPECT_EQ(SettingsName(), u"Jazz.pl");
    // The current playlist is untouched until the caller reloads it.
    EXPECT_EQ(settings->playlist.count, 1);
    ASSERT_TRUE(LoadPlaylistByName(*settings, kFolder, u"Jazz.pl"));
    EXPECT_EQ(settings->playlist.count, 0);
    EXPECT_EQ(settings->playlist.current, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CatalogueTest, CreateRefusesNamesItCannotWriteAndKeepsTheCurrentPlaylist) {
    std::filesystem::create_directories(Host(u"\\Player\\playlists\\sub"));
    text::Copy(settings->playlistName, kTextBufferSize, u"jazz.pl");
    // 100 notes: 200 UTF-16 units, but 403 bytes, past what a file name holds.
    std::u16string notes;
    for (int i = 0; i < 100; ++i) notes += u"\U0001F3B5";
    notes += u".pl";
    for (const std::u16string& name :
         {std::u16string(u"..\\evil.pl"), std::u16string(u"sub\\x.pl"), std::u16string(u"sub/x.pl"),
          std::u16string(u".."), std::u16string(u"."), std::u16string(), notes}) {
        boxes.clear();
        // Comparing listings before and after proves that nothing was created anywhere under
        // \Player.
        const auto before = Listing(u"\\Player");
        EXPECT_FALSE(CreatePlaylist(*settings, kFolder, name.c_str())) << text::Utf16ToUtf8(name);
        ASSERT_EQ(boxes.size(), 1u) << text::Utf16ToUtf8(name);
        EXPECT_EQ(boxes[0].text, std::u16string(kFolder) + name);
        EXPECT_EQ(boxes[0].caption, u"Error writing playlist");
        EXPECT_EQ(boxes[0].owner, nullptr);
        // A playlist that could not be written never becomes current.
        EXPECT_EQ(std::u16string(settings->playlistName), u"jazz.pl");
        EXPECT_EQ(Listing(u"\\Player"), before);
        EXPECT_TRUE(Listing(u"\\Player\\playlists\\sub").empty());
    }
}

// rock.pl is not the current playlist (jazz.pl is), yet the name still falls back to default.pl,
// and that is saved.
TEST_F(CatalogueTest, DeleteFallsBackToTheDefaultPlaylist) {
    WriteFile(u"\\Player\\playlists\\jazz.pl", "0");
    text::Copy(settings->playlistName, kTextBufferSize, u"jazz.pl");
    DeletePlaylist(*settings, kFolder, u"rock.pl");
    EXPECT_FALSE(FileExists(u"\\Player\\playlists\\rock.pl"));
    EXPECT_TRUE(FileExists(u"\\Player\\playlists\\jazz.pl"));
    EXPECT_EQ(std::u16string(settings->playlistName), u"default.pl");
    EXPECT_EQ(SettingsName(), u"default.pl");

    // A missing file is no error.
    text::Copy(settings->playlistName, kTextBufferSize, u"jazz.pl");
    // Deleting a file that does not exist also resets the name to default.pl, without a box.
    DeletePlaylist(*settings, kFolder, u"gone.pl");
    EXPECT_EQ(std::u16string(settings->playlistName), u"default.pl");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CatalogueTest, DeleteRefusesTheDefaultPlaylistInAnyCase) {
    // The check ignores case. Each refusal shows one box, leaves default.pl and the current name
    // alone, and creates no config file.
    for (const char16_t* name : {u"default.pl", u"Default.PL"}) {
        boxes.clear();
        text::Copy(settings->playlistName, kTextBufferSize, u"rock.pl");
        DeletePlaylist(*settings, kFolder, name);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"The default playlist cannot be deleted.");
        EXPECT_EQ(boxes[0].caption, u"Varnett Player");
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_TRUE(FileExists(u"\\Player\\playlists\\default.pl"));
        EXPECT_EQ(std::u16string(settings->playlistName), u"rock.pl");
        EXPECT_FALSE(FileExists(u"\\Player\\playlists\\config"));
    }
}

TEST_F(CatalogueTest, DeleteRefusesPathsAndDeletesNothing) {
    WriteFile(u"\\Player\\victim.pl", "0");
    WriteFile(u"\\Player\\playlists\\sub\\x.pl", "0");
    // Path-like and empty names are ignored silently: no box, and nothing outside or inside the
    // folder is removed.
    for (const char16_t* name : {u"..\\victim.pl", u"sub\\x.pl", u"sub/x.pl", u"..", u""}) {
        DeletePlaylist(*settings, kFolder, name);
        EXPECT_TRUE(FileExists(u"\\Player\\victim.pl"));
        EXPECT_TRUE(FileExists(u"\\Player\\playlists\\sub\\x.pl"));
        EXPECT_TRUE(FileExists(u"\\Player\\playlists"));
        EXPECT_EQ(std::u16string(settings->playlistName), u"default.pl");
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CatalogueTest, LoadByNameUsesTheUnavailableIconOfTheSettings) {
    std::vector<std::uint32_t> blue(16 * 16, 0xFF0000FFu);
    icons::UniqueIcon icon(icons::CreateFromArgb(16, 16, blue.data()));
    settings->unavailableIcon = icon.get();
    // The one entry names a file that was never written, so its image 0 is expected to be the
    // settings' blue unavailable icon.
    WriteFile(u"\\Player\\playlists\\rock.pl", "0\r\n\\nothing.mp3");
    ASSERT_TRUE(LoadPlaylistByName(*settings, kFolder, u"rock.pl"));
    EXPECT_EQ(settings->playlist.unavailableIcon, icon.get());
    EXPECT_EQ(std::u16string(settings->playlist.filePath), u"\\Player\\playlists\\rock.pl");
    EXPECT_EQ(imagelists::PixelAt(settings->playlist.imageList.get(), 0, 3, 3), 0xFF0000FFu);

    // Loading a missing file fails with exactly one "Error reading playlist" box.
    EXPECT_FALSE(LoadPlaylistByName(*settings, kFolder, u"missing.pl"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error reading playlist");
}

}  // namespace
}  // namespace playlist_test
