// Player control: playing, stopping, pausing and moving on through the playlist; the volume and
// the engine's lifetime.
#include "shell/PlayerControl.h"

#include <climits>
#include <string>
#include <vector>

#include "audio/WaveVolume.h"
#include "decoders/common/TrackTitle.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/wave.h"
#include "playlist/Playlist.h"
#include "shell/ItemAutomation.h"
#include "shell/PlayerShell.h"
#include "shell/ResumeFile.h"

namespace {

enum class EntryStart { Started, NothingPlayable, Unplayable, NoDevice, NoEngine };
enum class Opened { Started, Unopenable, NoDevice };

// Removes every message of this kind still queued for the item window. With pause, waits a
// millisecond after each one so that a thread that is still posting can be drained too.
void RemoveQueued(UINT message, bool pause) {
    if (Shell().State().itemWindow == nullptr) {
        return;  // a null filter would take every window's messages
    }
    MSG msg;
    while (PeekMessageW(&msg, Shell().State().itemWindow, message, message, PM_REMOVE)) {
        if (pause) {
            Sleep(1);
        }
    }
}

// The file opened but its run could not start: the sound device is missing or held by another
// program. That says nothing about the entry, so the playlist is left as it is.
void ShowNoDevice() {
    MessageBoxW(Shell().State().itemWindow, u"No sound device could be opened.", u"Tovrel Player", MB_OK);
}

// Why an entry could not be played, as the title line and the manager's list say it.
std::u16string ReadableOpenFailure(const OpenFailure& why) {
    switch (why.error) {
        case OpenError::NoSuchFile:
            return u"file not found";
        case OpenError::NotRegularFile:
            return u"not a file";
        case OpenError::Unreadable:
            return u"the file cannot be read";
        case OpenError::UnknownKind:
            return u"not an audio file";
        case OpenError::Damaged:
            return u"the file is damaged";
        case OpenError::Unsupported:
            return u"a format the player cannot play";
        case OpenError::None:
            break;
    }
    return u"the file cannot be opened";
}

// The reason the last entry passed over in this play request could not be played, for the
// title line once the request is done (empty: none was passed over).
std::u16string g_passedOver;
void NoteUnplayable(const WCHAR* path, const OpenFailure& why) {
    const std::u16string reason = ReadableOpenFailure(why);
    Shell().State().unplayable[path] = reason;
    const std::u16string_view whole(path);
    const auto slash = whole.rfind(u'\\');
    const std::u16string_view name = slash == std::u16string_view::npos ? whole : whole.substr(slash + 1);
    g_passedOver = u"Cannot play " + std::u16string(name) + u": " + reason;
}

// The notice in the title line: why an entry was passed over, in pages that each fit the title
// area, shown one after the other, each for PLAYER_NOTICE_MS; then the title comes back. A
// notice that scrolled like a title would pass too fast to read, as a title scrolls on every
// redraw.
std::vector<std::u16string> g_noticePages;
std::size_t g_noticePage = 0;

int TitleTextWidth(HDC dc, const std::u16string& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Words joined greedily into lines no wider than the title area; a word wider than the area
// stands alone.
std::vector<std::u16string> NoticePages(const std::u16string& text) {
    const RECT& area = Shell().Layout().titleFont.rect;
    gfx::UniqueDC dc(CreateCompatibleDC(nullptr));
    if (!dc || !Shell().Layout().titleFont.font || area.right <= area.left) {
        return {text};
    }
    gfx::Selection font(dc.get(), Shell().Layout().titleFont.font.get());
    const int width = area.right - area.left;
    std::vector<std::u16string> pages;
    std::u16string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u' ', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        const std::u16string longer = line.empty() ? word : line + u' ' + word;
        if (line.empty() || TitleTextWidth(dc.get(), longer) <= width) {
            line = longer;
        } else {
            pages.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) pages.push_back(line);
    return pages.empty() ? std::vector<std::u16string>{text} : pages;
}

void InvalidateTitle() {
    if (Shell().State().itemWindow != nullptr) {
        InvalidateRect(Shell().State().itemWindow, &Shell().Layout().titleFont.rect, FALSE);
        UpdateWindow(Shell().State().itemWindow);
    }
}

void ShowNoticePage() {
    text::Copy(Shell().View().titleText, MAX_PATH, g_noticePages[g_noticePage]);
    Shell().View().scrolling = false;
    InvalidateTitle();
}

void OnNoticeTimer(HWND, UINT, UINT_PTR, DWORD) {
    // A title set since the page was shown (another track, a stop) ends the notice.
    const bool stillShown = g_noticePage < g_noticePages.size() && !Shell().View().scrolling &&
                            std::u16string_view(Shell().View().titleText) == g_noticePages[g_noticePage];
    if (stillShown && ++g_noticePage < g_noticePages.size()) {
        ShowNoticePage();
        return;
    }
    KillTimer(Shell().State().itemWindow, PLAYER_NOTICE_TIMER_ID);
    g_noticePages.clear();
    if (!stillShown) {
        return;
    }
    if (Shell().State().isPlaying && Shell().State().trackInfo.title[0] != 0) {
        Shell().View().SetScrollingTitle(Shell().State().trackInfo.title);
        Shell().View().SetScrollOffset(0);
    } else {
        Shell().View().ResetTitle();
    }
    InvalidateTitle();
}

void ShowNotice(const std::u16string& text) {
    if (Shell().State().itemWindow == nullptr) {
        return;
    }
    g_noticePages = NoticePages(text.substr(0, MAX_PATH - 1));
    g_noticePage = 0;
    ShowNoticePage();
    SetTimer(Shell().State().itemWindow, PLAYER_NOTICE_TIMER_ID, PLAYER_NOTICE_MS, OnNoticeTimer);
}

Opened OpenAndStartEntry(const WCHAR* path, OpenFailure& why) {
    why = OpenFailure{};
    if (Shell().State().openBusy || !Shell().State().engine) {
        return Opened::Unopenable;
    }
    Shell().State().openBusy = true;
    PlayerEngine& engine = *Shell().State().engine;
    if (!engine.Open(path, why)) {
        Shell().State().openBusy = false;
        return Opened::Unopenable;
    }
    Sleep(0);
    // The first play after start-up goes on where the last session left this entry.
    if (const int resumeAt = TakeResumePosition(path); resumeAt > 0) {
        engine.Seek(resumeAt);
    }
    engine.GetFormatInfo(Shell().State().formatInfo);
    // Attached before the run starts: a short track on a fast device can end before Play has
    // returned, and its end must still reach the item.
    engine.SetNotifyWindow(Shell().State().itemWindow);
    const bool started = engine.Play();
    SetVolume(Shell().State().volumeLevel);
    Shell().State().openBusy = false;
    return started ? Opened::Started : Opened::NoDevice;
}

void ShowNoValidSong() {
    if (!Shell().State().quietPlay) {
        MessageBoxW(Shell().State().itemWindow, u"No valid song available for playback on current playlist.",
                    u"Tovrel Player", MB_OK);
    }
    Shell().View().SetPlayState(PlayState::Stopped);
}

// One attempt at the current entry (skipping to the next existing file first).
EntryStart StartCurrentEntry() {
    Playlist& list = Shell().Settings().playlist;
    Shell().View().SetPlayState(PlayState::Playing);
    const PlaylistEntry* entry = CurrentEntry(list);
    if (entry == nullptr || !EntryFileExists(entry->path)) {
        const int before = list.current;
        StepNext(list);
        entry = CurrentEntry(list);
        // The step also ends on a missing file when the stored index named no entry.
        if (list.current == before || entry == nullptr || !EntryFileExists(entry->path)) {
            ShowNoValidSong();
            return EntryStart::NothingPlayable;
        }
    }
    SetVolume(Shell().View().GetVolume());
    OpenFailure why;
    const Opened opened = OpenAndStartEntry(entry->path, why);
    if (opened == Opened::NoDevice) {
        return EntryStart::NoDevice;
    }
    if (opened != Opened::Started) {
        if (!Shell().State().engine) {
            Shell().View().SetPlayState(PlayState::Stopped);
            return EntryStart::NoEngine;
        }
        NoteUnplayable(entry->path, why);
        return EntryStart::Unplayable;
    }
    Shell().State().unplayable.erase(entry->path);
    PlayerEngine& engine = *Shell().State().engine;
    engine.SetNotifyWindow(Shell().State().itemWindow);
    Shell().State().trackInfo = TrackInfo{};
    engine.GetTrackInfo(Shell().State().trackInfo);
    // A track whose tags name no title shows its file name, not the player's caption.
    FillMissingTitle(std::u16string_view(entry->path), Shell().State().trackInfo);
    Shell().View().SetScrollingTitle(ShownTitle(Shell().State().trackInfo).c_str());
    Shell().View().SetScrollOffset(0);
    Shell().View().SetDuration(engine.GetDuration());
    SetTimer(Shell().State().itemWindow, PLAYER_TIMER_ID, PLAYER_TIMER_MS, OnPlaybackTimer);
    Shell().State().isPlaying = true;
    NotifyTrackStarted();
    return EntryStart::Started;
}

// What the end of a track does before the next one starts: stop, then step forward. False when
// the step did not move forward (the end of the playlist, or nothing else playable).
bool StopAndStepAfterEnd() {
    StopPlayback();
    const int before = Shell().Settings().playlist.current;
    StepNext(Shell().Settings().playlist);
    return Shell().Settings().playlist.current > before;
}

}  // namespace

namespace {

void PlayWithPassOver(PassOver direction) {
    // An entry whose file exists but cannot be played is passed over in the direction it was
    // reached from, so the player never sits in the playing state with nothing sounding, and
    // Previous gets past it. Forward, each pass moves on, so this ends by the end of the
    // playlist; backward, each tried index is lower than the one before.
    int lastTried = INT_MAX;
    for (;;) {
        const EntryStart started = StartCurrentEntry();
        if (started == EntryStart::NoDevice) {
            StopPlayback();
            ShowNoDevice();
            return;
        }
        if (started != EntryStart::Unplayable) {
            return;
        }
        if (direction == PassOver::Forward) {
            if (!StopAndStepAfterEnd()) {
                return;
            }
            continue;
        }
        StopPlayback();
        const int tried = Shell().Settings().playlist.current;
        if (tried >= lastTried) {
            return;  // a missing entry led forward again: nothing earlier is playable
        }
        lastTried = tried;
        StepPrevious(Shell().Settings().playlist);
        if (Shell().Settings().playlist.current >= tried) {
            return;  // the step would wrap: stay stopped on the first entry
        }
    }
}

}  // namespace

void PlayCurrentEntry(PassOver direction) {
    // A run still going ends first: an entry opened over it would let the old run's end message
    // step the playlist on.
    if (Shell().State().isPlaying) {
        StopPlayback();
    }
    const int before = Shell().Settings().playlist.current;
    g_passedOver.clear();
    PlayWithPassOver(direction);
    if (!g_passedOver.empty()) {
        ShowNotice(g_passedOver);
        g_passedOver.clear();
    }
    if (HWND manager = LiveDialog(Shell().State().playlistDialog);
        manager != nullptr && Shell().Settings().playlist.current != before) {
        SendMessageW(manager, PLAYLIST_MSG_SHOW_CURRENT, 0, 0);
    }
    // The play state changed on whichever way this came (the manager, the desktop's controls,
    // a passed-over entry): the transport buttons show it now.
    RepaintWholeItem();
}

void StopPlayback() {
    if (Shell().State().isPlaying && Shell().State().engine) {
        SaveResume(Shell().State().engine->GetPosition());
    }
    RemoveQueued(ENGINE_MSG_LEVELS, true);
    if (Shell().State().engine) {
        Shell().State().engine->SetNotifyWindow(nullptr);
    }
    Shell().View().SetPlayState(PlayState::Stopped);
    if (Shell().State().engine) {
        Shell().State().engine->Stop();
        Shell().State().engine->Close();
    }
    // The run is over and posts nothing more. What it posted before the window was detached
    // belongs to the stopped track: its end must not start the next one.
    RemoveQueued(ENGINE_MSG_STATE, false);
    RemoveQueued(ENGINE_MSG_LEVELS, false);
    Shell().View().ResetTitle();
    Shell().View().SetElapsed(0);
    Shell().View().SetPosition(0);
    Shell().View().SetLevels(0, 0);
    Shell().View().SetLevels(1, 0);
    KillTimer(Shell().State().itemWindow, PLAYER_TIMER_ID);
    Shell().State().isPlaying = false;
    RepaintWholeItem();
}

void PausePlayback() {
    if (Shell().State().engine && Shell().State().engine->GetState() != PlayState::Paused) {
        Shell().State().engine->TogglePause();
    }
    if (Shell().State().isPlaying && Shell().State().engine) {
        SaveResume(Shell().State().engine->GetPosition());
    }
    Shell().View().SetLevels(0, 0);
    Shell().View().SetLevels(1, 0);
    RepaintWholeItem();
    KillTimer(Shell().State().itemWindow, PLAYER_TIMER_ID);
}

void ResumePlayback() {
    if (Shell().State().engine && Shell().State().engine->GetState() != PlayState::Playing) {
        Shell().State().engine->TogglePause();
    }
    SetTimer(Shell().State().itemWindow, PLAYER_TIMER_ID, PLAYER_TIMER_MS, OnPlaybackTimer);
}

void PlayNextAfterEnd() {
    if (!StopAndStepAfterEnd()) {
        return;  // stopped, with the first playable entry current
    }
    PlayCurrentEntry();
    if (HWND manager = LiveDialog(Shell().State().playlistDialog)) {
        SendMessageW(manager, PLAYLIST_MSG_SHOW_CURRENT, 0, 0);
    }
    RepaintWholeItem();
}

void OnTrackEnded() {
    Shell().State().isPlaying = false;
    SaveResume(0);  // the track was heard to its end
    PlayNextAfterEnd();
    if (!Shell().State().isPlaying) {
        NotifyPlaylistEnded();
    }
}

bool OpenAndStart(const WCHAR* path) {
    OpenFailure why;
    return OpenAndStartEntry(path, why) == Opened::Started;
}

void ForgetNotice() {
    if (Shell().State().itemWindow != nullptr) {
        KillTimer(Shell().State().itemWindow, PLAYER_NOTICE_TIMER_ID);
    }
    g_noticePages.clear();
}

void OnPlaybackTimer(HWND, UINT, UINT_PTR, DWORD) {
    ShowPlaybackTime();
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().titleFont.rect, FALSE);
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().timeFont.rect, FALSE);
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().Element(PositionTrack).placement, FALSE);
    UpdateWindow(Shell().State().itemWindow);
}

void ShowPlaybackTime() {
    const int ms = Shell().State().engine ? Shell().State().engine->GetPosition() : 0;
    Shell().View().SetElapsed(ms / 1000);
    Shell().View().SetPosition(ms);
}

void SetVolume(int level) {
    Shell().State().volumeLevel = level;
    if (!Shell().State().engine) {
        return;
    }
    if (HWAVEOUT device = Shell().State().engine->GetWaveDevice()) {
        waveOutSetVolume(device, WaveVolumeForLevel(level));
    }
}

void CreateEngine() {
    if (!Shell().State().engine) {
        Shell().State().engine = std::make_unique<PlayerEngine>();
    }
    SetVolume(Shell().State().volumeLevel);
}

void DestroyEngine() { Shell().State().engine.reset(); }

void RepaintWholeItem() {
    if (Shell().State().itemWindow == nullptr) {
        return;
    }
    const RECT whole{0, 0, Shell().Layout().Width(), Shell().Layout().Height()};
    InvalidateRect(Shell().State().itemWindow, &whole, FALSE);
    UpdateWindow(Shell().State().itemWindow);
}
