// The automation functions: a press is the tap a user would give the control, delivered to the
// item window as the host delivers taps; seeks and the volume go the way a drag of their
// controls goes; the status is read from player control's state.
#include "shell/ItemAutomation.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/text.h"
#include "playlist/Playlist.h"
#include "shell/AppState.h"
#include "shell/PlayerCommands.h"

namespace {

struct Listener {
    TodayItemListener function = nullptr;
    void* context = nullptr;
    int trackNumber = 0;
};

Listener g_listener;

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
        {"previous", PreviousButton}, {"next", NextButton}, {"playlist", PlaylistButton},
    };
    for (const auto& c : kControls) {
        if (name != nullptr && std::strcmp(name, c.name) == 0) {
            id = c.id;
            return true;
        }
    }
    return false;
}

void FillStatus(TodayItemStatus& status) {
    status = TodayItemStatus{};
    const Playlist& list = settings.playlist;
    const PlaylistEntry* entry = CurrentEntry(list);
    status.entry = entry != nullptr ? list.current : -1;
    status.entryCount = list.count;
    status.volume = skinView.GetVolume();
    status.trackNumber = g_listener.trackNumber;
    if (appState.isPlaying) {
        const bool paused = appState.engine && appState.engine->GetState() == PlayState::Paused;
        status.playState = static_cast<int>(paused ? PlayState::Paused : PlayState::Playing);
    }
    if (appState.isPlaying && appState.engine) {
        status.elapsedMs = appState.engine->GetPosition();
        status.durationMs = appState.engine->GetDuration();
        text::Copy(status.artist, std::size(status.artist), appState.trackInfo.artist);
        text::Copy(status.album, std::size(status.album), appState.trackInfo.album);
    }
    if (entry != nullptr) {
        text::Copy(status.path, std::size(status.path), entry->path);
        const bool tagged = appState.isPlaying && appState.trackInfo.title[0] != 0;
        text::Copy(status.title, std::size(status.title), tagged ? appState.trackInfo.title : entry->title);
    }
}

void Notify(int kind) {
    if (g_listener.function == nullptr) {
        return;
    }
    TodayItemEvent event{};
    event.kind = kind;
    FillStatus(event.status);
    g_listener.function(g_listener.context, &event);
}

void RepaintItem() {
    InvalidateRect(appState.itemWindow, &skinLayout.BackgroundRect(), FALSE);
    UpdateWindow(appState.itemWindow);
}

}  // namespace

void NotifyTrackStarted() {
    ++g_listener.trackNumber;
    Notify(TodayItemTrackStarted);
}

void NotifyPlaylistEnded() { Notify(TodayItemPlaylistEnded); }

void ForgetItemListener() { g_listener = Listener{}; }

extern "C" __attribute__((visibility("default"))) int TodayItemAutomationVersion() {
    return kTodayAutomationVersion;
}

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
    FillStatus(*status);
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL TodayItemSetListener(HWND item,
                                                                            TodayItemListener listener,
                                                                            void* context) {
    if (!IsOurItem(item)) {
        return FALSE;
    }
    g_listener.function = listener;
    g_listener.context = listener != nullptr ? context : nullptr;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL TodayItemSeek(HWND item, int ms) {
    if (!IsOurItem(item) || skinView.layout == nullptr || !appState.isPlaying || !skinView.seekCallback) {
        return FALSE;
    }
    skinView.seekCallback(ms);
    RepaintItem();
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL TodayItemSetVolume(HWND item, int level) {
    if (!IsOurItem(item) || skinView.layout == nullptr) {
        return FALSE;
    }
    skinView.SetVolume(std::clamp(level, 0, 100));
    OnSkinCommand(CMD_VOLUME);
    RepaintItem();
    return TRUE;
}
