// Adding chosen files to the playlist: what is appended, what the file holds afterwards, and the
// message that reports it.
#include "BrowserFixture.h"
#include "dialogs/FileBrowserAdd.h"
#include "playlist/PlaylistFile.h"

namespace browser_test {
namespace {

// Each test gets its own playlist whose file path is in the player's playlists folder, so every
// save AddFilesToPlaylist makes can be read back at that path with ReadFile.
class BrowserAddTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        // The playlist starts empty, and the first test depends on that: one AppendEntry and three
        // adds give a count of 4.
        playlist_ = std::make_unique<Playlist>();
        text::Copy(playlist_->filePath, kTextBufferSize, u"\\Player\\playlists\\mix.pl");
    }
    std::unique_ptr<Playlist> playlist_;
};

// The reference is built with AppendEntry one path at a time, saving after each. Its file must
// match the batch add's single save byte for byte, and must also match PlaylistFileBytes of the
// reference.
TEST_F(BrowserAddTest, AppendsInOrderSavesOnceWithTheBytesOfSingleAppends) {
    const std::vector<std::u16string> paths = {u"\\Music\\Рок\\a.mp3", u"\\Music\\Рок\\b.ogg",
                                               u"\\Music\\Рок\\c.wav"};
    for (const auto& p : paths) WriteFile(p);
    AppendEntry(*playlist_, u"\\old.mp3");
    WriteFile(u"\\old.mp3");

    const AddedFiles result = AddFilesToPlaylist(*playlist_, paths);
    EXPECT_EQ(result.chosen, 3);
    EXPECT_EQ(result.added, 3);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(playlist_->count, 4);
    // The added song that comes last becomes current: the old entry is at index 0 and the three
    // new ones at 1 to 3, so current is 3.
    EXPECT_EQ(playlist_->current, 3);

    // The same as appending one by one, each with its own save.
    Playlist reference;
    text::Copy(reference.filePath, kTextBufferSize, u"\\Player\\playlists\\reference.pl");
    AppendEntry(reference, u"\\old.mp3");
    for (const auto& p : paths) AppendEntry(reference, p.c_str());
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\mix.pl"), ReadFile(u"\\Player\\playlists\\reference.pl"));
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\mix.pl"), PlaylistFileBytes(reference));
    // A successful add shows no message box; the text the user sees comes from AddedFilesMessage.
    EXPECT_TRUE(boxes.empty());
}

// Two slots are free. a and b fill them at kMaxPlaylistEntries-2 and -1. gone.mp3 is counted as
// gone rather than refused, because it is skipped before it would take a slot. c and d are refused
// once the playlist is full.
TEST_F(BrowserAddTest, AddsWhatFitsAndSkipsFilesThatWentAway) {
    for (int i = 0; i < kMaxPlaylistEntries - 2; ++i) {
        text::Copy(playlist_->entries[i].path, kTextBufferSize, u"\\x.mp3");
    }
    // The count is set directly, with only the paths filled in, so this setup saves nothing.
    playlist_->count = kMaxPlaylistEntries - 2;
    std::vector<std::u16string> paths;
    for (const char16_t* name : {u"\\a.mp3", u"\\gone.mp3", u"\\b.mp3", u"\\c.mp3", u"\\d.mp3"}) {
        paths.emplace_back(name);
        if (std::u16string_view(name) != u"\\gone.mp3") WriteFile(name);
    }
    const AddedFiles result = AddFilesToPlaylist(*playlist_, paths);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.gone, 1);
    EXPECT_EQ(result.refused, 2);
    EXPECT_EQ(playlist_->count, kMaxPlaylistEntries);
    EXPECT_EQ(std::u16string(playlist_->entries[kMaxPlaylistEntries - 2].path), u"\\a.mp3");
    EXPECT_EQ(std::u16string(playlist_->entries[kMaxPlaylistEntries - 1].path), u"\\b.mp3");
    EXPECT_EQ(playlist_->current, kMaxPlaylistEntries - 1);
}

TEST_F(BrowserAddTest, AFailedSaveIsReportedAndNotAsSuccess) {
    WriteFile(u"\\a.mp3");
    // A folder that does not exist makes the save fail.
    text::Copy(playlist_->filePath, kTextBufferSize, u"\\No Such Folder\\mix.pl");
    const AddedFiles result = AddFilesToPlaylist(*playlist_, {u"\\a.mp3"});
    EXPECT_FALSE(result.written);
    ASSERT_EQ(boxes.size(), 1u);
    // The box shown for the failed save names the playlist file it could not write.
    EXPECT_EQ(boxes[0].text, u"\\No Such Folder\\mix.pl");
    EXPECT_EQ(AddedFilesMessage(result),
              u"1 File(s) added to the list, but the playlist could not be saved: they will be gone when the "
              u"player starts again.");
}

// The fields are in the order chosen, added, gone, refused, written. Nothing chosen gives an empty
// text. A short add says "X of Y"; refused adds the "full" sentence and gone adds the "no longer
// exist" sentence after it. written false replaces the whole text with the could-not-be-saved one.
TEST(BrowserAddMessage, SaysHowManyWereReallyAdded) {
    struct Case {
        AddedFiles result;
        const char16_t* message;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, true}, u""},
        {{1, 1, 0, 0, true}, u"1 File(s) added to playlist successfully."},
        {{999, 999, 0, 0, true}, u"999 File(s) added to playlist successfully."},
        {{5, 2, 0, 3, true},
         u"2 of 5 File(s) added to playlist. The playlist is full: it holds at most 999 songs."},
        {{3, 0, 0, 3, true},
         u"0 of 3 File(s) added to playlist. The playlist is full: it holds at most 999 songs."},
        {{3, 2, 1, 0, true}, u"2 of 3 File(s) added to playlist. 1 file(s) no longer exist."},
        {{5, 2, 1, 2, true},
         u"2 of 5 File(s) added to playlist. The playlist is full: it holds at most 999 songs. 1 file(s) no "
         u"longer exist."},
        {{3, 3, 0, 0, false},
         u"3 File(s) added to the list, but the playlist could not be saved: they will be gone when the "
         u"player "
         u"starts again."},
    };
    for (const Case& c : cases) {
        // The streamed counts show which case failed.
        EXPECT_EQ(AddedFilesMessage(c.result), c.message) << c.result.chosen << "/" << c.result.added;
    }
}

}  // namespace
}  // namespace browser_test
