// The file browser and skin chooser tests' device: the player's (tests/support/PlayerDevice.h),
// with the UI initialised and its windows destroyed after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ByteFiles.h"
#include "PlayerDevice.h"
#include "TempDevice.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace browser_test {

class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override { ui::Initialize(); }

    void TearDown() override {
        ui::DestroyAllWindows();
        ui::RunFor(0);
    }

    std::filesystem::path Host(std::u16string_view devicePath) const { return player_.Host(devicePath); }

    void WriteFile(std::u16string_view devicePath, const std::string& bytes = "x") const {
        player_.WriteFile(devicePath, bytes);
    }

    std::string ReadFile(std::u16string_view devicePath) const { return player_.ReadFile(devicePath); }

private:
    testsupport::PlayerDevice player_{"browser"};

protected:
    std::filesystem::path root_ = player_.Root();
    std::vector<msgbox::Box>& boxes = player_.boxes;
};

// The texts of a combo box, in order.
std::vector<std::u16string> BoxTexts(HWND box);
// The selected index of a combo box.
int BoxSelection(HWND box);
// The texts of a list view's items, in order.
std::vector<std::u16string> ListTexts(HWND list);
// How many items of a list view are selected.
int SelectedCount(HWND list);

}  // namespace browser_test
