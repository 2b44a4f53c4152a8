/*
 * Turns outside locations into playlist entries. TodayItemOpen checks the item and copies the
 * non-null C strings; OpenSongs gathers playable files relative to the current directory and stops
 * playback unless the playlist is full. It then appends the songs, reports refusals both to the
 * caller and in a message box, refreshes an open playlist manager and plays the current entry.
 */
#include "shell/ItemOpen.h"

#include <filesystem>
#include <string>

#include "dialogs/Dialogs.h"
#include "dialogs/FileBrowserAdd.h"
#include "dialogs/FileBrowserFolder.h"
#include "lists/SongGathering.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "shell/PlayerControl.h"
#include "shell/PlayerShell.h"

int OpenSongs(const std::vector<std::string>& locations, TodayItemReport report, void* context) {
    const auto say = [&](const std::string& line) {
        if (report != nullptr) {
            report(context, line.c_str());
        }
    };
    // If the current directory cannot be read, ec is set and an empty path is passed as the base.
    std::error_code ec;
    const foreign::Gathered gathered =
        foreign::GatherSongs(locations, std::filesystem::current_path(ec),
                             [](std::u16string_view name) { return IsPlayableFileName(name); });
    for (const std::string& line : gathered.problems) {
        say(line);
    }
    // When nothing playable was found, the problems have already been reported and the playlist is
    // left untouched.
    if (gathered.songs.empty()) {
        return 0;
    }
    // Stopped first when something goes in: the stop records the old entry's resume point, and
    // the manager's refresh would otherwise restart the old entry. A full playlist keeps playing.
    if (Shell().Settings().playlist.count < kMaxPlaylistEntries) {
        StopPlayback();
    }
    const AddedFiles result =
        AddFilesToPlaylist(Shell().Settings().playlist, gathered.songs, AppendedCurrent::First);
    if (result.refused > 0 || result.gone > 0) {
        const std::u16string message = AddedFilesMessage(result);
        say(text::Utf16ToUtf8(message));
        if (!message.empty()) {
            MessageBoxW(Shell().State().itemWindow, message.c_str(), u"Tovrel Player", MB_OK);
        }
    }
    if (result.added > 0 && Shell().State().playlistDialog != nullptr &&
        IsWindow(Shell().State().playlistDialog)) {
        RefreshPlaylistView(Shell().State().playlistDialog);
    }
    // When nothing was appended (for example, the playlist is full), playback and the item are
    // left as they were.
    if (result.added > 0) {
        PlayCurrentEntry();
        RepaintWholeItem();
    }
    return result.added;
}

extern "C" __attribute__((visibility("default"))) int TodayItemOpen(HWND item, const char* const* locations,
                                                                    int count, TodayItemReport report,
                                                                    void* context) {
    if (item == nullptr) {
        item = Shell().State().itemWindow;
    }
    // -1 tells a refused call apart from a call that appended 0 songs. The item must also have
    // passed its first refresh queries (itemStarted).
    if (item == nullptr || item != Shell().State().itemWindow || !IsWindow(item) ||
        !Shell().State().itemStarted || count < 0 || (count > 0 && locations == nullptr)) {
        return -1;
    }
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) {
        // Null entries in the array are skipped without a report.
        if (locations[i] != nullptr) {
            list.emplace_back(locations[i]);
        }
    }
    return OpenSongs(list, report, context);
}
