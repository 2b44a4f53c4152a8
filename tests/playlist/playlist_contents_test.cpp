// The playlist file's text without the icons: what the describer is told for each entry, which
// is what keeps icon i with entry i in ReadPlaylist.
#include <memory>
#include <utility>
#include <vector>

#include "PlaylistFixture.h"
#include "lists/PlaylistText.h"

namespace playlist_test {
namespace {

using PlaylistContentsTest = PlaylistFixture;

TEST_F(PlaylistContentsTest, DescriberSeesEachEntryOnceInOrderWithItsAvailability) {
    WriteFile(u"\\Music\\a.mp3", "x");
    // The last entry names the playlist file itself, which the reader holds open unshared while
    // it describes the entries: it counts as unavailable.
    WriteFile(u"\\Player\\playlists\\t.pl",
              "1\r\n\\Music\\a.mp3\r\n\\Gone\\b.mp3\r\n\\MUSIC\\A.MP3\r\n\\Player\\playlists\\t.pl");
    auto contents = std::make_unique<PlaylistContents>();
    std::vector<std::pair<std::int32_t, bool>> seen;
    ASSERT_TRUE(ReadPlaylistContents(
        *contents, u"\\Player\\playlists\\t.pl", [&](std::int32_t index, bool available) {
            // The entry's path is set before it is described.
            EXPECT_EQ(contents->count, index);
            EXPECT_NE(contents->entries[static_cast<std::size_t>(index)].path[0], u' ');
            seen.emplace_back(index, available);
        }));
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::int32_t, bool>>{{0, true}, {1, false}, {2, true}, {3, false}}));
    ASSERT_EQ(contents->count, 4);
    EXPECT_EQ(contents->current, 1);

    // Unavailable entries are described here; available ones keep their blanks for the caller.
    const auto& e = contents->entries;
    EXPECT_EQ(std::u16string(e[0].title), u" ");
    EXPECT_EQ(std::u16string(e[0].folder), u" ");
    EXPECT_EQ(std::u16string(e[1].title), u"\\Gone\\b.mp3");
    EXPECT_EQ(std::u16string(e[1].folder), u"File Unavailable");
    EXPECT_EQ(std::u16string(e[3].title), u"\\Player\\playlists\\t.pl");
    EXPECT_TRUE(boxes.empty());

    // Without a describer the read is the same; a missing file is reported as by ReadPlaylist.
    auto plain = std::make_unique<PlaylistContents>();
    ASSERT_TRUE(ReadPlaylistContents(*plain, u"\\Player\\playlists\\t.pl"));
    EXPECT_EQ(PlaylistContentsBytes(*plain), PlaylistContentsBytes(*contents));
    EXPECT_FALSE(ReadPlaylistContents(*plain, u"\\Player\\playlists\\none.pl"));
    EXPECT_EQ(plain->count, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error reading playlist");
}

}  // namespace
}  // namespace playlist_test
