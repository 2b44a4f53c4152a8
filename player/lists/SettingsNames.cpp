/*
 * Reads and writes the two names of the settings file, whose path is rebuilt from the player
 * folder on every call. Reading goes through the buffered line reader and writing through the
 * atomic replace of the line-file code.
 */
#include "lists/SettingsNames.h"

#include <string>

#include "lists/LineFile.h"
#include "lists/PlayerFolder.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

std::u16string SettingsPath() {
    TextBuffer folder = {};
    GetPlayerFolder(folder);
    return std::u16string(folder) + kSettingsFileName;
}

}  // namespace

bool ReadSettingsNames(SettingsNames& names) {
    const std::u16string path = SettingsPath();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Only two lines matter; the rest of the file is never read.
    linefile::LineReader reader(file);
    // Each line starts from an empty buffer, since the line reader appends to what the buffer
    // already holds. A file that ends without a break still yields its last line: it is copied
    // before the loop stops.
    for (int lineNumber = 1; lineNumber <= 2; ++lineNumber) {
        TextBuffer line = {};
        const bool more = reader.ReadLine(line);
        text::Copy(lineNumber == 1 ? names.playlistName : names.skinName, kTextBufferSize,
                   std::u16string_view(line));
        if (!more) break;
    }
    return CloseHandle(file) != FALSE;
}

bool WriteSettingsNames(const SettingsNames& names) {
    const auto write = [&](HANDLE file) {
        return linefile::WriteField(file, names.playlistName) && linefile::WriteBreak(file) &&
               linefile::WriteField(file, names.skinName);
    };
    return linefile::ReplaceFile(SettingsPath(), write) == linefile::ReplaceResult::Replaced;
}

bool SettingsFileExists() { return GetFileAttributesW(SettingsPath().c_str()) != INVALID_FILE_ATTRIBUTES; }
