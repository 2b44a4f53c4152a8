// The refresh protocol: how the home screen's queries take the item through its start.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ItemHost.h"
#include "MessageBoxHook.h"
#include "TestSkin.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace shelltest {
namespace {

TEST(RefreshProtocol, FirstThreeQueriesStartTheItemThenOnlyRepaintsAnswerTrue) {
    ItemHost host(DemoTracks());
    ASSERT_NE(host.item(), nullptr);
    EXPECT_EQ(host.record().cyp, 0u);

    std::vector<bool> answers;
    std::vector<DWORD> heights;
    for (int i = 0; i < 5; ++i) {
        answers.push_back(host.Query());
        heights.push_back(host.record().cyp);
        if (i == 0) {
            // Initialising: the home screen's watermark with the text in its text colour.
            EXPECT_EQ(host.Pixel(0, 0), kWatermark);
            EXPECT_TRUE(host.AreaHas(RECT{0, 0, 240, 20}, kTodayText));
        }
        host.Run(10);
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(heights,
              (std::vector<DWORD>{20, 20, DWORD(kItemHeight), DWORD(kItemHeight), DWORD(kItemHeight)}));
    // Started: the skin, stopped.
    EXPECT_EQ(host.Pixel(150, 50), kBackground);
    EXPECT_TRUE(host.AreaHas(kStopRect, kStopOn));
    EXPECT_EQ(host.Status().entryCount, 3);

    // A watermark painted into the item and not yet captured by a paint makes the next
    // query true; once painted, queries are false again.
    HDC dc = GetDC(host.item());
    SendMessageW(host.item(), WM_ERASEBKGND, WPARAM(dc), 0);
    ReleaseDC(host.item(), dc);
    EXPECT_TRUE(host.Query());  // the host repaints the item
    EXPECT_FALSE(host.Query());

    // The host resetting the height starts the protocol over.
    host.record().cyp = 0;
    EXPECT_TRUE(host.Query());
    EXPECT_EQ(host.record().cyp, 20u);
    host.Run(10);
    EXPECT_FALSE(host.Query());
    EXPECT_TRUE(host.Query());
    EXPECT_EQ(host.record().cyp, DWORD(kItemHeight));
}

TEST(RefreshProtocol, NothingChangesWhileTheShellIsNotReady) {
    ItemHost host(DemoTracks());
    HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"SYSTEM/ShellAPIReady");
    ASSERT_NE(ready, nullptr);
    ResetEvent(ready);
    EXPECT_FALSE(host.Query());
    EXPECT_FALSE(host.Query());
    EXPECT_EQ(host.record().cyp, 0u);
    SetEvent(ready);
    CloseHandle(ready);
    EXPECT_TRUE(host.Query());
    EXPECT_EQ(host.record().cyp, 20u);
}

TEST(RefreshProtocol, StartUpWithoutSettingsReportsBothFilesAndStillStarts) {
    ItemHost host(DemoTracks());
    std::filesystem::remove(host.root() / "player" / "playlists" / "config");
    std::vector<msgbox::Box> boxes;
    testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
        boxes.push_back(box);
        return IDOK;
    });
    host.Start();
    const std::size_t shown = boxes.size();
    // Without a skin name the item falls back to the skins folder's only skin, and further
    // queries do not start it again.
    EXPECT_EQ(host.record().cyp, UINT(kItemHeight));
    for (int i = 0; i < 6; ++i) {
        host.Query();
        host.Run(5);
    }
    EXPECT_EQ(boxes.size(), shown);
    testsupport::SetMessageBoxHook(nullptr);
    // The start-up's own two messages, in this order (the playlist reader and the skin loader
    // add theirs about the files they could not find).
    std::vector<msgbox::Box> own;
    for (const auto& box : boxes) {
        if (box.text == u"Error in ReadConfig" || box.text == u"Error in ReadPlayList") {
            own.push_back(box);
        }
    }
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].text, u"Error in ReadConfig");
    EXPECT_EQ(own[1].text, u"Error in ReadPlayList");
    for (const auto& box : own) {
        EXPECT_EQ(box.caption, u"");
        EXPECT_EQ(box.owner, nullptr);
    }
    // The view is bound and the engine exists, so a play request reaches player control (and
    // finds no playlist).
    EXPECT_EQ(host.Status().entryCount, 0);
    // Nothing wrote the settings file.
    EXPECT_FALSE(std::filesystem::exists(host.root() / "player" / "playlists" / "config"));
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A skin named in the settings that does not load gets the loader's message, then the item
// takes the first skin of the folder that loads, by name; the settings file stays as it was.
TEST(RefreshProtocol, StartUpFallsBackToTheFirstSkinThatLoads) {
    struct Case {
        const char* name;
        const char* xml;  // written as skins\NAME; null: no such file
        bool message;     // the loader reports the named skin
    };
    const Case cases[] = {
        {"missing.xml", nullptr, true},
        {"broken.xml", "<Skin><Header id=\"100\">", true},
        {"blank.xml", "<Skin><Header id=\"100\"><name>b</name><bmp>none.bmp</bmp></Header></Skin>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemHost host(DemoTracks());
        const auto skins = host.root() / "player" / "skins";
        // Candidates before the good skin in name order that do not load are passed over quietly.
        std::ofstream(skins / "a-broken.xml") << "<Skin>";
        if (c.xml != nullptr) {
            std::ofstream(skins / c.name) << c.xml;
        }
        const auto config = host.root() / "player" / "playlists" / "config";
        std::ofstream(config, std::ios::binary | std::ios::trunc) << "default.pl\r\n" << c.name << "\r\n";
        const std::string before = FileBytes(config);
        std::vector<msgbox::Box> boxes;
        testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
            boxes.push_back(box);
            return IDOK;
        });
        host.Start();
        testsupport::SetMessageBoxHook(nullptr);
        EXPECT_EQ(host.record().cyp, UINT(kItemHeight));
        host.Run(50);
        EXPECT_TRUE(host.AreaHas(kPlaylistRect, kPlaylistOff));
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes[0].caption, text::Utf8ToUtf16(c.name));
        }
        EXPECT_EQ(FileBytes(config), before);
    }
}

// With no skin that loads the item stays a strip of its first height with a notice in the home
// screen's text colour, and later queries do not run the start-up again.
TEST(RefreshProtocol, WithoutAnySkinTheItemKeepsAStripWithANotice) {
    ItemHost host(DemoTracks());
    std::filesystem::remove_all(host.root() / "player" / "skins");
    testsupport::SetMessageBoxHook([](const msgbox::Box&) { return IDOK; });
    host.Start();
    host.Run(50);
    EXPECT_EQ(host.record().cyp, 20u);
    EXPECT_TRUE(host.AreaHas(RECT{0, 0, kItemWidth, 20}, kTodayText));
    int shown = 0;
    testsupport::SetMessageBoxHook([&](const msgbox::Box&) {
        ++shown;
        return IDOK;
    });
    for (int i = 0; i < 4; ++i) {
        host.Query();
        host.Run(5);
    }
    testsupport::SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(host.record().cyp, 20u);
}

// A settings file cut short by a kill (empty) or not readable as a file: the start-up takes the
// default playlist and skin, and leaves the file as it is until the user chooses.
TEST(RefreshProtocol, EmptyOrUnreadableSettingsStartWithTheDefaults) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*damage)(const fs::path& config);
        bool readConfigError;
    };
    const Case cases[] = {
        {"empty file", [](const fs::path& c) { std::ofstream(c, std::ios::trunc); }, false},
        {"a folder in its place",
         [](const fs::path& c) {
             fs::remove(c);
             fs::create_directory(c);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemHost host(DemoTracks());
        const fs::path config = host.root() / "player" / "playlists" / "config";
        c.damage(config);
        std::vector<std::u16string> texts;
        testsupport::SetMessageBoxHook([&](const msgbox::Box& box) {
            texts.push_back(box.text);
            return IDOK;
        });
        host.Start();
        testsupport::SetMessageBoxHook(nullptr);
        const std::vector<std::u16string> expected = c.readConfigError
                                                         ? std::vector<std::u16string>{u"Error in ReadConfig"}
                                                         : std::vector<std::u16string>{};
        EXPECT_EQ(texts, expected);
        EXPECT_GT(host.record().cyp, 20u) << "no skin";
        EXPECT_EQ(host.Status().entryCount, static_cast<int>(DemoTracks().size()));
        if (c.readConfigError) {
            EXPECT_TRUE(fs::is_directory(config));
        } else {
            EXPECT_EQ(fs::file_size(config), 0u);
        }
    }
}

TEST(RefreshProtocol, DisabledItemGetsNoWindow) {
    ItemHost host(DemoTracks());
    void* library = dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto initialize = reinterpret_cast<InitializeCustomItemFunction>(dlsym(library, "InitializeCustomItem"));
    TODAYLISTITEM disabled{};
    disabled.fEnabled = FALSE;
    EXPECT_EQ(initialize(&disabled, host.screen()), nullptr);
    dlclose(library);
}

}  // namespace
}  // namespace shelltest
