// A temporary device root with the player registered at \Player\tovrelplayer.dll, its
// playlists folder, and every message box recorded (and answered OK).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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
#include "playlist/Settings.h"

namespace playlist_test {

// Each int is truncated to a char, so 0xFF becomes the byte '\xFF'.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// UTF-16LE bytes of an ASCII/Latin-1 string, all of them (for hand-made fixtures).
inline std::string Utf16Le(std::u16string_view s) {
    // Writes the low byte then the high byte of every unit, with no byte-order mark; 0x00E9 gives
    // E9 00.
    std::string out;
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class PlaylistFixture : public ::testing::Test {
protected:
    // The device is created first so that root_ exists before the folders are made under it. The
    // registry value points the player at \Player\tovrelplayer.dll. Every box is recorded and
    // answered IDOK.
    void SetUp() override {
        device_ = std::make_unique<testsupport::TempDevice>("playlist");
        root_ = device_->Root();
        std::filesystem::create_directories(root_ / "Player" / "playlists");
        registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue,
                            u"\\Player\\tovrelplayer.dll");
        // The replaced hook is kept so TearDown can put it back.
        previousHook_ = testsupport::SetMessageBoxHook([this](const msgbox::Box& box) {
            boxes.push_back(box);
            return IDOK;
        });
        settings = std::make_unique<Settings>();
    }

    // Undoes SetUp in reverse: the hook is restored, the registry key deleted, and the device
    // removed last.
    void TearDown() override {
        testsupport::SetMessageBoxHook(previousHook_);
        registry::DeleteKey(HKEY_LOCAL_MACHINE, kPlayerItemKey);
        device_.reset();
    }

    std::filesystem::path Host(std::u16string_view devicePath) const { return files::ToHostPath(devicePath); }

    void WriteFile(std::u16string_view devicePath, const std::string& bytes) const {
        // Unlike the shell fixture, the result of WriteAt is ignored here.
        device_->WriteAt(devicePath, bytes);
    }

    std::string ReadFile(std::u16string_view devicePath) const {
        return testsupport::ReadText(Host(devicePath));
    }

    bool FileExists(std::u16string_view devicePath) const {
        return std::filesystem::exists(Host(devicePath));
    }

    // Names of the files in a device folder, sorted.
    std::vector<std::string> Listing(std::u16string_view deviceFolder) const {
        // Sorting is needed because directory_iterator gives no fixed order.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Host(deviceFolder))) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root_;
    // Holds every box shown since SetUp, in order; tests clear it between iterations.
    std::vector<msgbox::Box> boxes;
    std::unique_ptr<Settings> settings;

private:
    // Created in SetUp and destroyed in TearDown, so each test gets a fresh root.
    std::unique_ptr<testsupport::TempDevice> device_;
    msgbox::Handler previousHook_;
};

}  // namespace playlist_test
