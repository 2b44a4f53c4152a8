// The playlist tests' device: the player's (tests/support/PlayerDevice.h), and fresh settings
// for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ByteFiles.h"
#include "PlayerDevice.h"
#include "TempDevice.h"
#include "lists/PlayerFolder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "playlist/Settings.h"

namespace playlist_test {

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// UTF-16LE bytes of an ASCII/Latin-1 string, all of them (for hand-made fixtures).
inline std::string Utf16Le(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class PlaylistFixture : public ::testing::Test {
protected:
    void SetUp() override { settings = std::make_unique<Settings>(); }

    std::filesystem::path Host(std::u16string_view devicePath) const { return player_.Host(devicePath); }

    void WriteFile(std::u16string_view devicePath, const std::string& bytes) const {
        player_.WriteFile(devicePath, bytes);
    }

    std::string ReadFile(std::u16string_view devicePath) const { return player_.ReadFile(devicePath); }

    bool FileExists(std::u16string_view devicePath) const {
        return std::filesystem::exists(Host(devicePath));
    }

    // Names of the files in a device folder, sorted.
    std::vector<std::string> Listing(std::u16string_view deviceFolder) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Host(deviceFolder))) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    testsupport::PlayerDevice player_{"playlist"};

protected:
    std::filesystem::path root_ = player_.Root();
    std::vector<msgbox::Box>& boxes = player_.boxes;
    std::unique_ptr<Settings> settings;
};

}  // namespace playlist_test
