// The settings reader on arbitrary file contents: names stay within their buffers, and what is
// read survives a write and a second read unchanged.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "lists/PlayerFolder.h"
#include "lists/SettingsNames.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

namespace {

// Set up once: creates P/playlists, puts a registry string naming a file under \P, and answers
// every message box with OK so no dialog blocks the run.
struct Device {
    std::filesystem::path config;
    Device() {
        const std::filesystem::path& root = fuzz::ScratchRoot("settings");
        std::filesystem::create_directories(root / "P" / "playlists");
        registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue, u"\\P\\tovrelplayer.dll");
        msgbox::SetPresenter([](const msgbox::Box&) { return IDOK; });
        config = root / "P" / "playlists" / "config";
    }
};

}  // namespace

// The records are static and reused across inputs, so their names are cleared before each read and
// nothing left from an earlier input can pass as this one's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Device device;
    static auto first = std::make_unique<SettingsNames>();
    static auto second = std::make_unique<SettingsNames>();
    std::ofstream(device.config, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    *first->playlistName = 0;
    *first->skinName = 0;
    // Reading must succeed whatever the file holds, and each name must end within its buffer.
    fuzz::Check(ReadSettingsNames(*first));
    fuzz::Check(std::u16string_view(first->playlistName).size() < kTextBufferSize);
    fuzz::Check(std::u16string_view(first->skinName).size() < kTextBufferSize);

    // The write replaces the same config file, so the second read sees only what was written.
    fuzz::Check(WriteSettingsNames(*first));
    *second->playlistName = 0;
    *second->skinName = 0;
    fuzz::Check(ReadSettingsNames(*second));
    // The round trip must give back identical names.
    fuzz::Check(std::u16string_view(first->playlistName) == std::u16string_view(second->playlistName));
    fuzz::Check(std::u16string_view(first->skinName) == std::u16string_view(second->skinName));
    return 0;
}
