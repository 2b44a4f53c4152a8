#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "playlist/LineFile.h"
#include "playlist/PlayerFolder.h"
#include "playlist/PlaylistCatalogue.h"
#include "playlist/Settings.h"

namespace {

std::u16string SettingsPath() {
    TextBuffer folder = {};
    GetPlayerFolder(folder);
    return std::u16string(folder) + kSettingsFileName;
}

}  // namespace

bool ReadSettings(Settings& settings) {
    const std::u16string path = SettingsPath();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Only two lines matter; the rest of the file is never read.
    linefile::LineReader reader(file);
    for (int lineNumber = 1; lineNumber <= 2; ++lineNumber) {
        TextBuffer line = {};
        const bool more = reader.ReadLine(line);
        text::Copy(lineNumber == 1 ? settings.playlistName : settings.skinName, kTextBufferSize,
                   std::u16string_view(line));
        if (!more) break;
    }
    return CloseHandle(file) != FALSE;
}

bool SettingsFileExists() { return GetFileAttributesW(SettingsPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

void ApplySettingsDefaults(Settings& settings, std::u16string_view defaultSkin) {
    if (settings.playlistName[0] == 0)
        text::Copy(settings.playlistName, kTextBufferSize, kDefaultPlaylistName);
    if (settings.skinName[0] == 0) text::Copy(settings.skinName, kTextBufferSize, defaultSkin);
}

bool WriteSettings(const Settings& settings) {
    const auto write = [&](HANDLE file) {
        return linefile::WriteField(file, settings.playlistName) && linefile::WriteBreak(file) &&
               linefile::WriteField(file, settings.skinName);
    };
    return linefile::ReplaceFile(SettingsPath(), write) == linefile::ReplaceResult::Replaced;
}
