// The title the item shows for a track: from the ID3v2 tag most MP3 files carry, and from the
// file name when the track's tags name no title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ItemHost.h"
#include "TestSkin.h"
#include "platform/text.h"
#include "platform/wave.h"

namespace shelltest {
namespace {

TEST(TrackTitle, ComesFromTheTagsOrElseTheFileName) {
    wave::SetBackend("null");
    ItemHost host(DemoTracks());
    const std::filesystem::path audio = host.root() / "player" / "audio";
    // An MP3 with an ID3v2 title and no ID3v1 tag, and one with no tag at all.
    std::filesystem::copy_file(audio / "Morning Chords.mp3", audio / "v2 only.mp3");
    std::filesystem::copy_file(audio / "Morning Chords.mp3", audio / "No Tags.v1.mp3");
    const std::string v2 = (audio / "v2 only.mp3").string(), bare = (audio / "No Tags.v1.mp3").string();
    ASSERT_EQ(std::system(("mid3v2 -D '" + v2 +
                           "' >/dev/null && mid3v2 -t '\xC3\x9C"
                           "ber Song' '" +
                           v2 + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("mid3v2 -D '" + bare + "' >/dev/null").c_str()), 0);
    std::ofstream(host.root() / "player" / "playlists" / "default.pl", std::ios::binary | std::ios::trunc)
        << "0\r\n\\player\\audio\\v2 only.mp3\r\n\\player\\audio\\No Tags.v1.mp3\r\n"
           "\\player\\audio\\Bell Tones.wav\r\n";
    host.Start();
    std::vector<std::string> titles;
    for (int entry = 0; entry < 3; ++entry) {
        host.Tap(kPlayRect);
        EXPECT_EQ(host.Status().entry, entry);
        titles.push_back(text::Utf16ToUtf8(host.Status().title));
        host.Tap(kNextRect);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"\xC3\x9C"
                                                "ber Song",
                                                "No Tags.v1", "Bell Tones"}));
}

}  // namespace
}  // namespace shelltest
