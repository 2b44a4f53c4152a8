// The manager's menu bar and its "Menu" pop-up as a user meets them: each button found on the
// screen by its image, each menu entry by its place in the menu, tapped there, and what it did
// seen in the playlist file, the open dialogs or the player. Nothing is sent by command id.
#include <algorithm>
#include <optional>

#include "ManagerHost.h"
#include "ScreenShot.h"
#include "dialogs/DialogIds.h"
#include "platform/gfx.h"
#include "platform/ui.h"
#include "resources/Resources.h"

namespace dialogtest {
namespace {

using testsupport::ScreenShot;

constexpr int kStripHeight = 26;  // the menu-bar strip at the bottom of the screen

// Image `index` of bitmap 118, white for "transparent".
std::vector<COLORREF> ButtonImage(int index) {
    gfx::UniqueBitmap strip = resources::Bitmap(IDB_MANAGER_BUTTONS);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip.get());
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) pixels.push_back(GetPixel(dc, index * 16 + x, y));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

// The centre of the one place in the menu-bar strip where the image shows, if exactly one.
std::optional<POINT> FindInStrip(const ScreenShot& shot, const std::vector<COLORREF>& image) {
    std::optional<POINT> found;
    int matches = 0;
    for (int top = shot.Height() - kStripHeight; top + 16 <= shot.Height(); ++top) {
        for (int left = 0; left + 16 <= shot.Width(); ++left) {
            bool same = true;
            for (int i = 0; i < 256 && same; ++i) {
                const COLORREF want = image[static_cast<std::size_t>(i)];
                const COLORREF seen = shot.At(left + i % 16, top + i / 16);
                // White is where the image shows the bar behind it, never its ink (so that
                // the minus is not found inside the plus).
                same = want == RGB(255, 255, 255) ? std::find(image.begin(), image.end(), seen) == image.end()
                                                  : seen == want;
            }
            if (same) {
                ++matches;
                found = POINT{left + 8, top + 8};
            }
        }
    }
    return matches == 1 ? found : std::nullopt;
}

bool Dark(COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60; }

// Rows of text between y0 and y1 in the columns x0..x1: (first, last) row of each line.
std::vector<std::pair<int, int>> TextLines(const ScreenShot& shot, int x0, int x1, int y0, int y1) {
    std::vector<std::pair<int, int>> lines;
    bool inLine = false;
    for (int y = y0; y < y1; ++y) {
        bool ink = false;
        for (int x = x0; x < x1 && !ink; ++x) ink = Dark(shot.At(x, y));
        if (ink && !inLine) lines.emplace_back(y, y);
        if (ink) lines.back().second = y;
        inLine = ink;
    }
    return lines;
}

class ManagerMenuBar : public ManagerTest {
protected:
    void TapAt(int x, int y) {
        ui::Tap(x, y);
        host->Run(60);
    }
    // Taps the button showing image `index` of bitmap 118.
    void TapImage(int index) {
        const auto at = FindInStrip(ScreenShot(), ButtonImage(index));
        ASSERT_TRUE(at.has_value()) << "image " << index << " is not shown once in the menu bar";
        TapAt(at->x, at->y);
    }
    // Opens "Menu" (the text at the left of the strip) and returns the lines of its pop-up,
    // with the panel's left and right edges.
    std::vector<std::pair<int, int>> OpenMenu(int& left, int& right) {
        const ScreenShot bar;
        const int stripTop = bar.Height() - kStripHeight;
        int x = 0;
        while (x < bar.Width() && TextLines(bar, x, x + 1, stripTop, bar.Height()).empty()) ++x;
        TapAt(x + 8, stripTop + kStripHeight / 2);
        const ScreenShot shot;
        // The panel stands on the strip, white with a black border, from the button's left.
        left = x;
        while (left > 0 && shot.At(left, stripTop - 4) == RGB(255, 255, 255)) --left;
        right = x;
        while (right < shot.Width() && shot.At(right, stripTop - 4) == RGB(255, 255, 255)) ++right;
        int top = stripTop - 1;
        while (top > 0 && shot.At(left + 4, top - 1) != RGB(0, 0, 0)) --top;
        return TextLines(shot, left + 2, right - 12, top + 1, stripTop - 1);
    }
};

TEST_F(ManagerMenuBar, EachButtonDoesWhatItsImageShows) {
    OpenManager();
    PickRow(IDC_PLAYLIST_LIST, 2);

    TapImage(4);  // arrow up
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), LineForm({u"1", kMorning, kBells, kMelody, kGone}));
    TapImage(5);  // arrow down
    EXPECT_EQ(ReadPlayerFile("playlists/default.pl"), LineForm({u"2", kMorning, kMelody, kBells, kGone}));
    TapImage(0);  // play
    EXPECT_EQ(Playing(), kBells);
    TapImage(1);  // stop
    EXPECT_EQ(Playing(), u"");
    TapImage(3);  // minus: the current song goes
    const std::string removed = ReadPlayerFile("playlists/default.pl");
    const std::string rest = LineForm({u"0", kMorning, kMelody, kGone});
    EXPECT_EQ(removed.substr(removed.find('\r')), rest.substr(rest.find('\r')));
    TapImage(2);  // plus: the file browser
    EXPECT_NE(Dialogs().find(" 1007 listview"), std::string::npos) << Dialogs();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManagerMenuBar, MenuEntriesInTheirOrderOpenWhatTheySay) {
    OpenManager();
    int left = 0;
    int right = 0;
    // Playlist, Skins, Help, About, Cancel: separators carry no text.
    auto lines = OpenMenu(left, right);
    ASSERT_EQ(lines.size(), 5u);
    const auto rowY = [&lines](int i) {
        return (lines[static_cast<std::size_t>(i)].first + lines[static_cast<std::size_t>(i)].second) / 2;
    };

    TapAt(left + 20, rowY(3));  // About
    EXPECT_NE(Dialogs().find("dialog \"Tovrel Player\" active"), std::string::npos) << Dialogs();
    ui::PressKey("escape");
    host->Run(30);
    EXPECT_EQ(Dialogs().find("Tovrel Player"), std::string::npos) << Dialogs();
    // Without keys: the title bar's OK.
    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(3));
    ASSERT_NE(Dialogs().find("dialog \"Tovrel Player\" active"), std::string::npos) << Dialogs();
    EXPECT_TRUE(ui::TitleBarHasOk());
    TapAt(GetSystemMetrics(SM_CXSCREEN) - 14, 13);
    EXPECT_EQ(Dialogs().find("Tovrel Player"), std::string::npos) << Dialogs();

    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(1));  // Skins
    EXPECT_NE(Dialogs().find("dialog \"Select Skin\" active"), std::string::npos) << Dialogs();
    TapAt(GetSystemMetrics(SM_CXSCREEN) - 14, 13);  // its title-bar OK
    EXPECT_EQ(Dialogs().find("Select Skin"), std::string::npos) << Dialogs();

    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(2));  // Help
    EXPECT_EQ(launches.size(), 1u);

    // Playlist opens its sub-menu beside it: Create, Delete.
    const std::vector<std::string> before = Playlists();
    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(0));
    const ScreenShot withSub;
    // The sub-menu's panel: its black top and bottom borders down the column right of the menu.
    int subTop = lines[0].first - 12;
    while (subTop < withSub.Height() && withSub.At(right + 10, subTop) != RGB(0, 0, 0)) ++subTop;
    int subBottom = subTop + 1;
    while (subBottom < withSub.Height() && withSub.At(right + 10, subBottom) != RGB(0, 0, 0)) ++subBottom;
    const auto sub = TextLines(withSub, right + 4, right + 40, subTop + 1, subBottom);
    ASSERT_EQ(sub.size(), 2u);
    TapAt(right + 20, (sub[0].first + sub[0].second) / 2);  // Create
    ASSERT_NE(Dialogs().find("dialog \"Playlist Name\" active"), std::string::npos) << Dialogs();
    // A user who opened it by mistake leaves it by the title bar's close mark, or by Escape.
    EXPECT_TRUE(ui::TitleBarHasCancel());
    TapAt(GetSystemMetrics(SM_CXSCREEN) - 14, 13);
    EXPECT_EQ(Dialogs().find("Playlist Name"), std::string::npos) << Dialogs();
    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(0));
    TapAt(right + 20, (sub[0].first + sub[0].second) / 2);
    ASSERT_NE(Dialogs().find("dialog \"Playlist Name\" active"), std::string::npos) << Dialogs();
    ui::PressKey("escape");
    host->Run(30);
    EXPECT_EQ(Dialogs().find("Playlist Name"), std::string::npos) << Dialogs();
    EXPECT_FALSE(ui::IsSipUp());
    EXPECT_EQ(Playlists(), before);
    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(0));
    TapAt(right + 20, (sub[0].first + sub[0].second) / 2);
    ASSERT_NE(Dialogs().find("dialog \"Playlist Name\" active"), std::string::npos) << Dialogs();
    // Typed with keys, confirmed with a tap on Done.
    ui::PressKey("text:Rock");
    RECT done{};
    GetWindowRect(GetDlgItem(GetActiveWindow(), IDC_PLAYLIST_NAME_DONE), &done);
    TapAt((done.left + done.right) / 2, (done.top + done.bottom) / 2);
    EXPECT_NE(Dialogs().find("1003 combobox sel=\"Rock.pl\""), std::string::npos) << Dialogs();
    EXPECT_EQ(ReadPlayerFile("playlists/Rock.pl"), LineForm({u"0"}));

    lines = OpenMenu(left, right);
    TapAt(left + 20, rowY(4));  // Cancel
    EXPECT_EQ(Dialogs(), "");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace dialogtest
