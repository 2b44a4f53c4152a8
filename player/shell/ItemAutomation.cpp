// The automation functions: a press is the tap a user would give the control, delivered to the
// item window as the host delivers taps; seeks and the volume go the way a drag of their
// controls goes; the status is read from player control's state.
#include "shell/ItemAutomation.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/text.h"
#include "playlist/Playlist.h"
#include "shell/PlayerCommands.h"
#include "shell/PlayerShell.h"

namespace {

// The host's callback and its context, plus a count of the track starts reported so far, which
// each status carries as trackNumber.
struct Listener {
    TodayItemListener function = nullptr;
    void* context = nullptr;
    int trackNumber = 0;
};

// One listener for the whole library rather than one per item; ForgetItemListener resets all of
// it, the count included, when the item window is destroyed.
Listener g_listener;

// Null names this library's item.
bool IsOurItem(HWND& item) {
    // A null handle is replaced in place by the item window, so the caller goes on with the
    // resolved handle (TodayItemPress sends its taps to it). The check fails when there is no item
    // window yet, when the handle names any other window, or when the window is gone.
    if (item == nullptr) {
        item = Shell().State().itemWindow;
    }
    return item != nullptr && item == Shell().State().itemWindow && IsWindow(item);
}

// The names must match exactly, case included. A null name matches nothing, and on failure id is
// left unchanged.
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
    // The status is reset first, so each field not filled below keeps its zero or empty value;
    // playState, for one, stays 0 while nothing plays.
    status = TodayItemStatus{};
    const Playlist& list = Shell().Settings().playlist;
    const PlaylistEntry* entry = CurrentEntry(list);
    // -1 when the playlist has no current entry.
    status.entry = entry != nullptr ? list.current : -1;
    status.entryCount = list.count;
    status.volume = Shell().View().GetVolume();
    status.trackNumber = g_listener.trackNumber;
    if (Shell().State().isPlaying) {
        // isPlaying stays set through a pause, so the engine is asked to tell the two apart; with
        // no engine the state is reported as Playing.
        const bool paused = Shell().State().engine && Shell().State().engine->GetState() == PlayState::Paused;
        status.playState = static_cast<int>(paused ? PlayState::Paused : PlayState::Playing);
    }
    if (Shell().State().isPlaying && Shell().State().engine) {
        status.elapsedMs = Shell().State().engine->GetPosition();
        status.durationMs = Shell().State().engine->GetDuration();
        text::Copy(status.artist, std::size(status.artist), Shell().State().trackInfo.artist);
        text::Copy(status.album, std::size(status.album), Shell().State().trackInfo.album);
    }
    if (entry != nullptr) {
        text::Copy(status.path, std::size(status.path), entry->path);
        // The tag title is used only while playing and only when it is not empty; otherwise the
        // playlist entry's own title is used.
        const bool tagged = Shell().State().isPlaying && Shell().State().trackInfo.title[0] != 0;
        text::Copy(status.title, std::size(status.title),
                   tagged ? Shell().State().trackInfo.title : entry->title);
    }
}

// Nothing happens while no listener is installed. The status is filled afresh for each event, so
// it shows the state just after the change.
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
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().BackgroundRect(), FALSE);
    UpdateWindow(Shell().State().itemWindow);
}

}  // namespace

void NotifyTrackStarted() {
    // The count goes up before the notification, so the first start after the listener was reset
    // is reported as track 1.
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
    // A press fails for an unknown control name, for a handle that is not this item, or while no
    // skin layout is loaded.
    if (!IsOurItem(item) || !ControlByName(control, id) || Shell().View().layout == nullptr) {
        return FALSE;
    }
    const RECT hit = Shell().Layout().Element(id).hitRect;
    // A control with an empty hit rectangle is treated as absent from the skin.
    if (hit.right <= hit.left || hit.bottom <= hit.top) {
        return FALSE;
    }
    // The tap lands at the centre of the hit rectangle: left 10 and right 30 give x = 20. Both
    // messages are sent rather than posted, so the press has been handled before this returns.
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
    // Passing a null listener uninstalls it and drops the context with it.
    g_listener.context = listener != nullptr ? context : nullptr;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL TodayItemSeek(HWND item, int ms) {
    // A seek works only while playing and only when the skin provides a seek callback, the same
    // callback a drag of the seek control uses.
    if (!IsOurItem(item) || Shell().View().layout == nullptr || !Shell().State().isPlaying ||
        !Shell().View().seekCallback) {
        return FALSE;
    }
    Shell().View().seekCallback(ms);
    RepaintItem();
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL TodayItemSetVolume(HWND item, int level) {
    if (!IsOurItem(item) || Shell().View().layout == nullptr) {
        return FALSE;
    }
    // The level is clamped before use, so 150 becomes 100 and -5 becomes 0; CMD_VOLUME then
    // follows, as after a drag of the volume control.
    Shell().View().SetVolume(std::clamp(level, 0, 100));
    OnSkinCommand(CMD_VOLUME);
    RepaintItem();
    return TRUE;
}
