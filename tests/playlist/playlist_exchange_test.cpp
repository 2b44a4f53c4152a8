// tovrel-play's export and import: an M3U of mixed entries brings in exactly the good ones, a
// playlist exported and imported again has the same entries, a malformed file writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MessageBoxHook.h"
#include "PlaylistExchange.h"
#include "TempDevice.h"
#include "lists/PlaylistText.h"
#include "platform/msgbox.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary device holding three music files, and any message box raised
// during a test is counted instead of shown.
class PlaylistExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook answers IDOK at once, so no box can block the run; the earlier handler is kept
        // and put back in TearDown.
        previous_ = testsupport::SetMessageBoxHook([this](const msgbox::Box&) {
            ++boxes_;
            return IDOK;
        });
        for (const char* name : {"Music/a.mp3", "Music/b.ogg", "Music/sub/c.wav"}) {
            Write(name, "x");
        }
    }
    void TearDown() override { testsupport::SetMessageBoxHook(previous_); }

    void Write(const std::string& name, const std::string& text) const {
        const fs::path p = device_.Root() / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Reads the playlist through its device path and returns each entry's path in order; a failed
    // read is recorded but still returns whatever the contents hold.
    std::vector<std::u16string> Entries(const std::string& pl) const {
        auto contents = std::make_unique<PlaylistContents>();
        EXPECT_TRUE(ReadPlaylistContents(*contents, testsupport::TempDevice::Device(pl).c_str()));
        std::vector<std::u16string> out;
        for (std::int32_t i = 0; i < contents->count; ++i)
            out.emplace_back(contents->entries[std::size_t(i)].path);
        return out;
    }
    fs::path Host(const std::string& name) const { return device_.Root() / name; }

    testsupport::TempDevice device_{"exchange"};
    msgbox::Handler previous_;
    int boxes_ = 0;
    // Collects the per-entry and failure messages that import and export write.
    std::ostringstream err_;
};

TEST_F(PlaylistExchange, M3uImportKeepsExactlyTheGoodEntries) {
    // Relative lines resolve from the list's own folder, so ../Music/a.mp3 is the device's
    // \Music\a.mp3; the absolute host path maps onto the device, while the missing file and the
    // URL are dropped with a message each.
    Write("Lists/in.m3u", "#EXTM3U\n#EXTINF:10,Relative\n../Music/a.mp3\n" + Host("Music/b.ogg").string() +
                              "\nmissing.mp3\nhttp://example.com/live.mp3\n../Music/sub/c.wav\n");
    ASSERT_EQ(ImportPlaylist(Host("Lists/in.m3u"), Host("x.pl"), err_), kStatusOk) << err_.str();
    EXPECT_EQ(Entries("x.pl"),
              (std::vector<std::u16string>{u"\\Music\\a.mp3", u"\\Music\\b.ogg", u"\\Music\\sub\\c.wav"}));
    const std::string said = err_.str();
    EXPECT_NE(said.find("missing.mp3: no such file"), std::string::npos) << said;
    EXPECT_NE(said.find("http://example.com/live.mp3: not a local file"), std::string::npos) << said;
}

TEST_F(PlaylistExchange, ExportThenImportRoundTrips) {
    // PLS entries are numbered, and their order (c, a, b) has to survive export to M3U8 and the
    // second import.
    Write("Lists/in.pls",
          "[playlist]\nFile1=../Music/sub/c.wav\nFile2=../Music/a.mp3\nFile3=../Music/b.ogg\n");
    ASSERT_EQ(ImportPlaylist(Host("Lists/in.pls"), Host("first.pl"), err_), kStatusOk) << err_.str();
    ASSERT_EQ(ExportPlaylist(Host("first.pl"), Host("out.m3u8"), err_), kStatusOk) << err_.str();
    ASSERT_EQ(ImportPlaylist(Host("out.m3u8"), Host("second.pl"), err_), kStatusOk) << err_.str();
    EXPECT_EQ(Entries("second.pl"), Entries("first.pl"));
    EXPECT_EQ(Entries("first.pl").size(), 3u);
    EXPECT_TRUE(err_.str().empty()) << err_.str();
}

TEST_F(PlaylistExchange, MalformedOrOutsideWritesNothing) {
    Write("keep.pl", "kept");
    // Lacking the [playlist] header, this PLS must fail without touching the existing keep.pl.
    Write("bad.pls", "File1=Music/a.mp3\n");
    EXPECT_EQ(ImportPlaylist(Host("bad.pls"), Host("keep.pl"), err_), kStatusFailed);
    std::ifstream in(Host("keep.pl"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // An output outside the device root has no device path to be written under.
    Write("ok.m3u", "Music/a.mp3\n");
    EXPECT_EQ(ImportPlaylist(Host("ok.m3u"), device_.Root().parent_path() / "elsewhere.pl", err_),
              kStatusFailed);
    EXPECT_FALSE(fs::exists(device_.Root().parent_path() / "elsewhere.pl"));
    // A missing input gives its own status, distinct from a malformed one.
    EXPECT_EQ(ImportPlaylist(Host("missing.m3u"), Host("x.pl"), err_), kStatusMissing);
}

}  // namespace
