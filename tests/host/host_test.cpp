// The home screen driven headless with the test item: the whole item protocol, a dialog with
// every control, a menu bar with its pop-up menu, message boxes, and broken items skipped.
// Screen coordinates: title bar 0..25, the home screen from y 26, its date line 24 high, so
// the item starts at y 50.
#include <gtest/gtest.h>

#include "HostRun.h"

namespace {

constexpr int kItemTop = 50;
constexpr int kWork = 26;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Host, ItemProtocolRefreshWatermarkTapsTimerThreadAndSelection) {
    HostRun run;
    const int status = run.Run({"--item", "Test=" TOVREL_TEST_ITEM},
                               "wait 1500\n"
                               "shot start.bmp\n"
                               "tap 20 70\n"
                               "wait 600\n"
                               "key down\n"
                               "wait 50\n"
                               "shot tapped.bmp\n"
                               "quit\n");
    ASSERT_EQ(status, 0) << run.Errors();
    // Created, asked for its height (40), erased with the watermark and painted.
    EXPECT_EQ(run.Pixel("start.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
    EXPECT_TRUE(IsWatermark(run.Pixel("start.bmp", 220, kItemTop + 20)));
    // Its timer ticked and the messages its thread posted all arrived, in order.
    EXPECT_EQ(run.Pixel("start.bmp", 48, kItemTop + 8), RGB(255, 255, 0));
    EXPECT_EQ(run.Pixel("start.bmp", 60, kItemTop + 8), RGB(255, 0, 255));
    // Below the 40-pixel item: the home screen's own watermark.
    EXPECT_TRUE(IsWatermark(run.Pixel("start.bmp", 20, kItemTop + 50)));

    // The tap reached the item as stylus messages; its true refresh answer made it 60 high.
    EXPECT_TRUE(Has(run.Errors(), "[message box] Test Item: Tapped")) << run.Errors();
    EXPECT_EQ(run.Pixel("tapped.bmp", 20, kItemTop + 20), RGB(0, 200, 0));
    EXPECT_TRUE(IsWatermark(run.Pixel("tapped.bmp", 220, kItemTop + 55)));
    // The down key moved the selection from the date line to the item.
    EXPECT_EQ(run.Pixel("tapped.bmp", 72, kItemTop + 8), RGB(0, 255, 255));
}

TEST(Host, ThePlayerShowsItsSkinInTheFirstFrame) {
    HostRun run;
    const std::string player = std::string(TOVREL_BIN_DIR) + "/../lib/libTovrelPlayer.so";
    ASSERT_EQ(run.Run({"--item", "Tovrel Player=" + player}, "shot first.bmp\nquit\n"), 0) << run.Errors();
    // The first refresh queries went out at once, not one per timer period: before anything
    // else ran, the item has started and taken the skin's height (80), not the 20 pixels of
    // its "Initializing" line with the watermark below.
    EXPECT_FALSE(IsWatermark(run.Pixel("first.bmp", 120, kItemTop + 60)));
    EXPECT_TRUE(IsWatermark(run.Pixel("first.bmp", 120, kItemTop + 90)));
}

TEST(Host, DialogControlsMenuBarAndMessageBoxes) {
    HostRun run;
    const int w = kWork;
    const std::string script =
        "wait 400\n"
        "tap 120 70\n"  // opens the dialog
        "wait 100\n"
        "shot dialog.bmp\n"
        // list: rows from the top of the list at (4, 32); row 1 below row 0
        "tap 40 " +
        std::to_string(w + 32 + 6) +
        "\n"
        "wait 50\n"
        // edit, typed text, then the button
        "tap 40 " +
        std::to_string(w + 142) +
        "\n"
        "key text:Rock\n"
        "tap 160 " +
        std::to_string(w + 142) +
        "\n"
        "wait 50\n"
        // combo box: open its list, move the choice with the keys
        "tap 60 42\n"
        "wait 50\n"
        "key down\n"
        "key enter\n"
        "wait 50\n"
        // menu bar: Fill selects every row; the cross image button
        "tap 82 307\n"
        "wait 50\n"
        "tap 113 307\n"
        "wait 50\n"
        // the drop-down menu, its sub-menu, and its entry
        "tap 28 307\n"
        "wait 50\n"
        "shot menu.bmp\n"
        "tap 20 283\n"
        "wait 50\n"
        "tap 80 283\n"
        "wait 50\n"
        // the title bar's OK closes the dialog
        "tap 227 13\n"
        "wait 100\n"
        "shot closed.bmp\n"
        "quit\n";
    ASSERT_EQ(run.Run({"--item", "Test=" TOVREL_TEST_ITEM}, script), 0) << run.Errors();
    const std::string& e = run.Errors();
    // Full screen, list colours, title bar with OK.
    EXPECT_EQ(run.Pixel("dialog.bmp", 150, w + 95), RGB(187, 245, 218));
    EXPECT_EQ(run.Pixel("dialog.bmp", 216, 13), RGB(255, 255, 255));
    EXPECT_TRUE(Has(e, "Test Item: Row 0 param 100")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Typed Rock")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Chose pear")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Selected 3")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Command 201")) << e;
    EXPECT_TRUE(Has(e, "Test Item: Command 203")) << e;
    // The pop-up menu is drawn inside the screen, white above the menu bar.
    EXPECT_EQ(run.Pixel("menu.bmp", 20, 255), RGB(255, 255, 255));
    // After OK the home screen is back with the item.
    EXPECT_EQ(run.Pixel("closed.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
}

TEST(Host, BrokenItemsAreReportedAndSkipped) {
    HostRun run;
    const int status = run.Run(
        {"--item", "Missing=/nonexistent/libnothing.so", "--item", "NoEntry=" TOVREL_TEST_ITEM_NO_ENTRY,
         "--item", "NoWindow=" TOVREL_TEST_ITEM_NO_WINDOW, "--item", "Test=" TOVREL_TEST_ITEM},
        "wait 400\nshot s.bmp\n");
    ASSERT_EQ(status, 0) << run.Errors();
    const std::string& e = run.Errors();
    EXPECT_TRUE(Has(e, "item Missing skipped: cannot load")) << e;
    EXPECT_TRUE(Has(e, "item NoEntry skipped:") && Has(e, "has no InitializeCustomItem")) << e;
    EXPECT_TRUE(Has(e, "item NoWindow skipped:") && Has(e, "returned no window")) << e;
    // The good item still takes the first place under the date line.
    EXPECT_EQ(run.Pixel("s.bmp", 20, kItemTop + 20), RGB(220, 0, 0));
}

TEST(Host, PlayerFolderOutsideTheDeviceRootIsRefused) {
    HostRun run;
    const int status = run.Run({"--player-dir", "/tmp", "--item", "Test=" TOVREL_TEST_ITEM}, "quit\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(Has(run.Errors(), "outside the device root")) << run.Errors();
}

}  // namespace
