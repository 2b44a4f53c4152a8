// A temporary device root set up as the player finds it: the player registered at
// \Player\tovrelplayer.dll and its playlists folder made, with every message box recorded (and
// answered OK), for the object's lifetime. Header only: it names the player's registry key, and
// only tests that link the player include it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ByteFiles.h"
#include "MessageBoxHook.h"
#include "TempDevice.h"
#include "lists/PlayerFolder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

namespace testsupport {

class PlayerDevice {
public:
    // The folder is named tovrel-<label>-XXXXXX (see TempDevice).
    explicit PlayerDevice(const std::string& label) : device_(label) {
        std::filesystem::create_directories(device_.Root() / "Player" / "playlists");
        registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue,
                            u"\\Player\\tovrelplayer.dll");
        previousHook_ = testsupport::SetMessageBoxHook([this](const msgbox::Box& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    ~PlayerDevice() {
        testsupport::SetMessageBoxHook(previousHook_);
        registry::DeleteKey(HKEY_LOCAL_MACHINE, kPlayerItemKey);
    }
    PlayerDevice(const PlayerDevice&) = delete;
    PlayerDevice& operator=(const PlayerDevice&) = delete;

    const std::filesystem::path& Root() const { return device_.Root(); }
    std::filesystem::path Host(std::u16string_view devicePath) const { return files::ToHostPath(devicePath); }
    void WriteFile(std::u16string_view devicePath, const std::string& bytes) const {
        device_.WriteAt(devicePath, bytes);
    }
    std::string ReadFile(std::u16string_view devicePath) const { return ReadText(Host(devicePath)); }

    // The message boxes shown, in order.
    std::vector<msgbox::Box> boxes;

private:
    TempDevice device_;
    msgbox::Handler previousHook_;
};

}  // namespace testsupport
