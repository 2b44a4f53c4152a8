/*
 * Plays a list of files through one PlayerEngine. The engine's notifications and ConsoleInput's
 * commands both arrive as messages to a single message window, whose procedure updates the shared
 * Session. PlayFiles opens each file, shows its header, starts it, then pumps messages until
 * Session says the run ended, the user skipped it or the user quit. A 250 ms timer redraws a
 * one-line progress display, but only when stdout is a terminal; otherwise each state change gets
 * a line of its own.
 */
#include "PlaySession.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ConsoleInput.h"
#include "FileInfo.h"
#include "HostPaths.h"
#include "engine/PlayerEngine.h"
#include "platform/text.h"

namespace {

constexpr UINT_PTR kProgressTimer = 1;

// Reached from the window procedure through the window's data pointer, so it must outlive the
// message window.
struct Session {
    PlayerEngine engine;
    HWND window = nullptr;
    bool runEnded = false;  // the engine reported Stopped: on to the next file
    bool skip = false;      // the user asked for the next file
    bool quit = false;
    int levelLeft = 0, levelRight = 0;
    bool tty = isatty(STDOUT_FILENO) != 0;
};

// Negative positions show as 0:00, and fractions of a second are dropped: 125999 ms prints as
// "2:05".
std::string Clock(std::int32_t ms) {
    char text[32];
    const std::int32_t s = std::max(ms, 0) / 1000;
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

// Ten cells with one '#' per full 10 percent: 57 gives "#####.....". Values outside 0 to 100 are
// clamped first.
std::string Bar(int percent) {
    const int cells = std::clamp(percent, 0, 100) / 10;
    return std::string(static_cast<std::size_t>(cells), '#') +
           std::string(static_cast<std::size_t>(10 - cells), '.');
}

const char* StateName(PlayState s) {
    // "paused " is padded to seven letters so the progress line keeps the same width, and
    // redrawing over it with "\r" leaves no stray characters.
    return s == PlayState::Playing ? "playing" : s == PlayState::Paused ? "paused " : "stopped";
}

void ShowProgress(Session& s) {
    if (!s.tty) return;
    std::printf("\r  %s %s / %s  L %s R %s ", StateName(s.engine.GetState()),
                Clock(s.engine.GetPosition()).c_str(), Clock(s.engine.GetDuration()).c_str(),
                Bar(s.levelLeft).c_str(), Bar(s.levelRight).c_str());
    std::fflush(stdout);
}

void DoCommand(Session& s, PlayCommand command) {
    switch (command) {
        case PlayCommand::PauseResume:
            s.engine.TogglePause();
            break;
        case PlayCommand::SeekBack:
        case PlayCommand::SeekForward: {
            // Seeks are clamped to the track, from 0 to the last millisecond. At 5000 ms a seek
            // back lands on 0. At 55000 ms in a 60000 ms track, a seek forward lands on 59999. A
            // duration of 0 pins every seek to 0.
            const std::int32_t step = command == PlayCommand::SeekForward ? 10000 : -10000;
            const std::int32_t target =
                std::clamp(s.engine.GetPosition() + step, 0, std::max(s.engine.GetDuration() - 1, 0));
            s.engine.Seek(target);
            break;
        }
        // Next and Quit only set flags; PlayFiles' message loop sees them once this message has
        // been handled.
        case PlayCommand::Next:
            s.skip = true;
            break;
        case PlayCommand::Quit:
            s.quit = true;
            break;
    }
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = *static_cast<Session*>(GetMessageWindowData(window));
    switch (message) {
        case ENGINE_MSG_STATE:
            // Without a terminal, each state change is printed on its own line instead of being
            // redrawn in place.
            if (!s.tty) std::printf("  %s\n", StateName(static_cast<PlayState>(wParam)));
            if (static_cast<PlayState>(wParam) == PlayState::Stopped) s.runEnded = true;
            ShowProgress(s);
            return 0;
        case ENGINE_MSG_LEVELS:
            s.levelLeft = static_cast<int>(wParam);
            s.levelRight = static_cast<int>(lParam);
            return 0;
        case PLAY_MSG_COMMAND:
            DoCommand(s, static_cast<PlayCommand>(wParam));
            ShowProgress(s);
            return 0;
        case WM_TIMER:
            ShowProgress(s);
            return 0;
        // Other messages are ignored and return 0.
        default:
            return 0;
    }
}

// Checked before the open too; a file can change in between.
ToolStatus StatusFor(OpenError error) {
    switch (error) {
        case OpenError::NoSuchFile:
            return kStatusMissing;
        case OpenError::NotRegularFile:
            return kStatusFolder;
        case OpenError::Unreadable:
            return kStatusUnreadable;
        default:
            return kStatusUnknownKind;
    }
}

// The channel text says "stereo" for any count other than 1. Every kind not named in the switch is
// labelled WAV.
void ShowHeader(Session& s, const std::string& name) {
    FormatInfo f{};
    s.engine.GetFormatInfo(f);
    std::string kind;
    switch (s.engine.GetKind()) {
        case SourceKind::Mp3File:
            kind = "MP3 (MPEG-" +
                   std::string(f.version == 1   ? "1"
                               : f.version == 2 ? "2"
                                                : "2.5") +
                   " Layer " + std::to_string(f.layer) + ")";
            break;
        case SourceKind::OggFile:
            kind = "Ogg Vorbis";
            break;
        case SourceKind::FlacFile:
            kind = "FLAC";
            break;
        case SourceKind::OpusFile:
            kind = "Opus";
            break;
        default:
            kind = "WAV";
            break;
    }
    std::printf("%s\n  %s, %u Hz, %s, %u kbps, %s\n", name.c_str(), kind.c_str(), f.sampleRate,
                f.channels == 1 ? "mono" : "stereo", f.bitrate,
                Clock(static_cast<std::int32_t>(f.durationMs)).c_str());
    TrackInfo track{};
    if (s.engine.GetTrackInfo(track) && track.title[0] != 0) {
        std::printf("  title: %s\n", text::Utf16ToUtf8(track.title).c_str());
    }
}

}  // namespace

ToolStatus PlayFiles(const std::vector<std::string>& hostPaths) {
    UseHostRootAsDevice();
    Session s;
    // The Session pointer becomes the window's data, so the window is destroyed before s goes out
    // of scope.
    s.window = CreateMessageWindow(&Procedure, &s);
    s.engine.SetNotifyWindow(s.window);
    // Created after the window, because it posts its commands to that window.
    ConsoleInput input(s.window);
    if (input.KeysEnabled()) std::printf("keys: space pause/resume, left/right seek 10 s, n next, q quit\n");
    // The progress line is for a terminal; elsewhere its timer would only wake the loop.
    if (s.tty) SetTimer(s.window, kProgressTimer, 250, nullptr);
    ToolStatus status = kStatusOk;
    const auto fail = [&](const std::string& path, ToolStatus why, const std::string& message) {
        std::fprintf(stderr, "tovrel-play: %s: %s\n", path.c_str(), message.c_str());
        if (status == kStatusOk) status = why;
    };
    for (const std::string& path : hostPaths) {
        if (s.quit) break;
        const InputProblem problem = CheckInputFile(path);
        if (problem.status != kStatusOk) {
            fail(path, problem.status, problem.message);
            continue;
        }
        OpenFailure why;
        if (!s.engine.Open(ToDevice(path).c_str(), why)) {
            fail(path, StatusFor(why.error), DescribeRefusal(ToDevice(path), why));
            continue;
        }
        ShowHeader(s, path);
        // What the last run left queued (its levels, a key) is handled before this run starts.
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
        // The flags are cleared only after the queue is drained, so a Stopped message or a key
        // left from the last run cannot end this one. A quit drained here is kept and honoured on
        // the next line.
        s.runEnded = s.skip = false;
        if (s.quit) break;
        if (!s.engine.Play()) {
            // Not a fault of this file, and the next one would meet the same device.
            fail(path, kStatusNoDevice, "the sound device could not be opened");
            break;
        }
        MSG msg;
        // The loop also ends if GetMessageW returns 0 or -1, so a failed or closed loop cannot
        // spin forever.
        while (!s.runEnded && !s.skip && !s.quit && GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        if (!s.runEnded) {
            // The user ended this run: no end-of-run messages wanted.
            s.engine.SetNotifyWindow(nullptr);
            s.engine.Stop();
            // Notifications are reconnected so that the next file's state and level messages reach
            // the window again.
            s.engine.SetNotifyWindow(s.window);
        }
        // Ends the progress line so the next file's header starts on a fresh line.
        if (s.tty) std::printf("\n");
    }
    KillTimer(s.window, kProgressTimer);
    // Notifications are detached before the engine is closed and the window destroyed, so nothing
    // is posted to a window that is going away.
    s.engine.SetNotifyWindow(nullptr);
    s.engine.Close();
    DestroyWindow(s.window);
    return status;
}
