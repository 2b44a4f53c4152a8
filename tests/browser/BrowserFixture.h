// A temporary device root for the file browser and skin chooser tests, with the player
// registered at \Player\tovrelplayer.dll, the UI initialised and every message box recorded
// (and answered OK).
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
#include "MessageBoxHook.h"
#include "TempDevice.h"
#include "lists/PlayerFolder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace browser_test {

class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Initialize();
        device_ = std::make_unique<testsupport::TempDevice>("browser");
        root_ = device_->Root();
        std::filesystem::create_directories(root_ / "Player" / "playlists");
        registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue,
                            u"\\Player\\tovrelplayer.dll");
        previousHook_ = testsupport::SetMessageBoxHook([this](const msgbox::Box& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }

    void TearDown() override {
        ui::DestroyAllWindows();
        ui::RunFor(0);
        testsupport::SetMessageBoxHook(previousHook_);
        registry::DeleteKey(HKEY_LOCAL_MACHINE, kPlayerItemKey);
        device_.reset();
    }

    std::filesystem::path Host(std::u16string_view devicePath) const { return files::ToHostPath(devicePath); }

    void WriteFile(std::u16string_view devicePath, const std::string& bytes = "x") const {
        device_->WriteAt(devicePath, bytes);
    }

    std::string ReadFile(std::u16string_view devicePath) const {
        return testsupport::ReadText(Host(devicePath));
    }

    std::filesystem::path root_;
    std::vector<msgbox::Box> boxes;

private:
    std::unique_ptr<testsupport::TempDevice> device_;
    msgbox::Handler previousHook_;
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
