// Menu bars follow their owner's activation and post their commands to it.
#include <vector>

#include "UiFixture.h"
#include "platform/dialogs.h"
#include "platform/menubar.h"

namespace {

// WM_COMMAND wParams from every dialog using CommandDialogProc, in arrival order. Each test that
// reads it clears it first.
std::vector<WPARAM> g_commands;

INT_PTR CommandDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A dialog with no controls, so keys that the menu or dialog manager leave alone have nowhere else
// to go.
const DialogTemplate kPlain = {u"Bar Owner", 0, 0, 0, 100, 100, u"System", 8, nullptr, 0, 0};

// Fields in order: image index into the bar's bitmap, command ID, style, text and drop-down menu.
// The separator has no image and command 0.
const MenuBarButtonTemplate kImageButtons[] = {
    {0, 301, TBSTYLE_BUTTON, nullptr, nullptr},
    {I_IMAGENONE, 0, TBSTYLE_SEP, nullptr, nullptr},
    {1, 302, TBSTYLE_BUTTON, nullptr, nullptr},
};
const MenuBarTemplate kBar = {kImageButtons, std::size(kImageButtons)};

using UiMenuBars = UiTest;

TEST_F(UiMenuBars, RefusedWithoutOwnerOrTemplate) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.menuBar = &kBar;
    // No parent here: creation fails and hwndMB stays null. The next call has a parent but no
    // template, and only SHCMBF_EMPTYBAR lets that succeed.
    EXPECT_FALSE(SHCreateMenuBar(&info));
    EXPECT_EQ(info.hwndMB, nullptr);
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kPlain, nullptr, CommandDialogProc, 0);
    info.hwndParent = dialog;
    info.menuBar = nullptr;
    EXPECT_FALSE(SHCreateMenuBar(&info));
    info.dwFlags = SHCMBF_EMPTYBAR;
    EXPECT_TRUE(SHCreateMenuBar(&info));
    EXPECT_TRUE(IsWindow(info.hwndMB));
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(info.hwndMB));  // the bar goes with its owner
}

TEST_F(UiMenuBars, ImageButtonsPostTheirCommandsToTheActiveOwner) {
    g_commands.clear();
    // A strip of two 16 x 16 images, white (transparent) around a black square.
    std::vector<std::uint32_t> pixels(32 * 16, 0xFFFFFFu);
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 28; ++x) {
            pixels[static_cast<std::size_t>(y * 32 + x)] = 0;
        }
    }
    gfx::UniqueBitmap strip(CreateBitmap(32, 16, 1, 32, pixels.data()));
    HWND first = CreateDialogIndirectParamW(nullptr, &kPlain, nullptr, CommandDialogProc, 0);
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = first;
    info.menuBar = &kBar;
    info.bitmap = strip.get();
    // cBmpImages of 2 matches the two images, indexes 0 and 1, used by kImageButtons.
    info.cBmpImages = 2;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    ShowWindow(first, SW_SHOW);
    ui::RunFor(10);
    // 13 pixels above the screen's bottom edge, inside the menu-bar strip.
    const int barY = GetSystemMetrics(SM_CYSCREEN) - 13;
    // Find the first image button by its black square, then tap it.
    int found = -1;
    // The first black pixel in the first 60 columns is the left edge of image 0's square. The tap
    // goes 2 pixels further right to stay inside button 301.
    for (int x = 0; x < 60 && found < 0; ++x) {
        if (ui::ScreenPixel(x, barY) == RGB(0, 0, 0)) {
            found = x;
        }
    }
    ASSERT_GE(found, 0);
    ui::Tap(found + 2, barY);
    ui::RunFor(10);
    EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(301, 0)});

    // Another active window without a bar hides it: the same tap reaches nothing.
    HWND second = CreateDialogIndirectParamW(nullptr, &kPlain, nullptr, CommandDialogProc, 0);
    ShowWindow(second, SW_SHOW);
    ui::RunFor(10);
    // The newly active dialog has no bar, so the square no longer shows. The tap at the same point
    // adds no command, and the count stays 1.
    EXPECT_NE(ui::ScreenPixel(found, barY), RGB(0, 0, 0));
    ui::Tap(found + 2, barY);
    ui::RunFor(10);
    EXPECT_EQ(g_commands.size(), 1u);
    DestroyWindow(second);
    ui::RunFor(10);
    EXPECT_EQ(ui::ScreenPixel(found, barY), RGB(0, 0, 0));  // back with its owner
    DestroyWindow(first);
}

}  // namespace

namespace {

// The items are A (401), a separator (null text, ID 0), a submenu Sub holding Deep (403), and B
// (402).
const MenuItemTemplate kDeep[] = {{u"Deep", 403, nullptr, 0}};
const MenuItemTemplate kItems[] = {
    {u"A", 401, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {u"Sub", 0, kDeep, std::size(kDeep)},
    {u"B", 402, nullptr, 0},
};
const MenuTemplate kMenu = {kItems, std::size(kItems)};
// The drop-down button opens kMenu and sends no command of its own; the plain button sends 404.
const MenuBarButtonTemplate kMenuButtons[] = {
    {I_IMAGENONE, 0, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, u"Menu", &kMenu},
    {I_IMAGENONE, 404, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, u"Go", nullptr},
};
const MenuBarTemplate kMenuBar = {kMenuButtons, std::size(kMenuButtons)};

TEST_F(UiMenuBars, KeysOpenTheMenuMoveInItAndChoose) {
    g_commands.clear();
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kPlain, nullptr, CommandDialogProc, 0);
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = dialog;
    info.menuBar = &kMenuBar;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    ShowWindow(dialog, SW_SHOW);
    // F1 opens the first button's menu with nothing highlighted. Down from there lands on A, and
    // Up wraps to B. Left from the first button wraps along the bar to Go. Escape closes only the
    // open menu; a second Escape reaches the dialog as IDCANCEL.
    const struct {
        std::vector<const char*> keys;
        std::vector<WPARAM> sent;
    } cases[] = {
        {{"f1", "down", "enter"}, {MAKEWPARAM(401, 0)}},
        {{"f1", "down", "down", "right", "enter"}, {MAKEWPARAM(403, 0)}},  // past the separator
        {{"f1", "down", "down", "enter", "enter"}, {MAKEWPARAM(403, 0)}},
        {{"f1", "up", "enter"}, {MAKEWPARAM(402, 0)}},
        {{"f1", "down", "down", "right", "left", "down", "enter"}, {MAKEWPARAM(402, 0)}},
        // Escape closes the menu, not the dialog; keys meanwhile are the menu's.
        {{"f1", "a", "escape"}, {}},
        {{"f1", "escape", "escape"}, {MAKEWPARAM(IDCANCEL, 0)}},
        // Right and Left move along the bar: a plain button is pressed by Enter, a drop-down
        // opens its menu; the bar wraps around.
        {{"f1", "right", "enter"}, {MAKEWPARAM(404, 0)}},
        {{"f1", "right", "space"}, {MAKEWPARAM(404, 0)}},
        {{"f1", "right", "right", "down", "enter"}, {MAKEWPARAM(401, 0)}},
        {{"f1", "down", "down", "right", "left", "left", "right", "down", "enter"}, {MAKEWPARAM(401, 0)}},
        {{"f1", "left", "escape", "escape"}, {MAKEWPARAM(IDCANCEL, 0)}},
        {{"f1", "right", "escape", "a"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys.back()) + " after " + std::to_string(c.keys.size()) + " keys");
        g_commands.clear();
        for (const char* key : c.keys) {
            // RunFor(0) after each key lets it be handled before the next arrives. Menu state is
            // not reset between cases, so each case ends with nothing left open.
            ASSERT_TRUE(ui::PressKey(key));
            ui::RunFor(0);
        }
        EXPECT_EQ(g_commands, c.sent);
    }
    DestroyWindow(dialog);
}

}  // namespace
