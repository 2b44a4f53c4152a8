// The automation functions: a press is the tap a user would give the control, delivered to the
// item window as the host delivers taps; the status is read from player control's state.
#include "shell/ItemAutomation.h"

#include <cstring>
#include <iterator>

#include "platform/text.h"
#include "playlist/Playlist.h"
#include "shell/AppState.h"

namespace {

// Null names this library's item.
bool IsOurItem(HWND& item) {
    if (item == nullptr) {
        item = appState.itemWindow;
    }
    return item != nullptr && item == appState.itemWindow && IsWindow(item);
}

bool ControlByName(const char* name, SkinElementId& id) {
    static constexpr struct {
        const char* name;
        SkinElementId id;
    } kControls[] = {
        {"play", PlayButton},         {"stop", StopButton}, {"pause", PauseButton},
        {"previous", PreviousButton}, {"next", NextButton},
    };
    for (const auto& c : kControls) {
        if (name != nullptr && std::strcmp(name, c.name) == 0) {
            id = c.id;
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL TodayItemPress(HWND item, const char* control) {
    SkinElementId id{};
    if (!IsOurItem(item) || !ControlByName(control, id) || skinView.layout == nullptr) {
        return FALSE;
    }
    const RECT& hit = skinLayout.Element(id).hitRect;
    if (hit.right <= hit.left || hit.bottom <= hit.top) {
        return FALSE;
    }
    const auto x = WORD((hit.left + hit.right) / 2);
    const auto y = WORD((hit.top + hit.bottom) / 2);
    SendMessageW(item, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(item, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL TodayItemGetStatus(HWND item,
                                                                          TodayItemStatus* status) {
    if (!IsOurItem(item) || status == nullptr) {
        return FALSE;
    }
    *status = TodayItemStatus{};
    const Playlist& list = settings.playlist;
    const PlaylistEntry* entry = CurrentEntry(list);
    status->entry = entry != nullptr ? list.current : -1;
    status->entryCount = list.count;
    if (appState.isPlaying) {
        const bool paused = appState.engine && appState.engine->GetState() == PlayState::Paused;
        status->playState = paused ? 2 : 1;
    }
    if (appState.isPlaying && appState.engine) {
        status->elapsedMs = appState.engine->GetPosition();
        status->durationMs = appState.engine->GetDuration();
    }
    if (entry != nullptr) {
        text::Copy(status->path, std::size(status->path), entry->path);
        const bool tagged = appState.isPlaying && appState.trackInfo.title[0] != 0;
        text::Copy(status->title, std::size(status->title), tagged ? appState.trackInfo.title : entry->title);
    }
    return TRUE;
}
