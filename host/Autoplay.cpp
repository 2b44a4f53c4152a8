#include "Autoplay.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "OpenLocations.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The process's start, for the time to the first frame.
const Clock::time_point g_started = Clock::now();

// The longest the loop waits without looking at the item's state.
constexpr long long kStatusEveryMs = 1000;

long MsSince(Clock::time_point from) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
}

fs::path ShotsFolder(const AutoplayOptions& options) {
    std::error_code ec;
    if (!options.shotsDir.empty()) {
        fs::create_directories(options.shotsDir, ec);
        return options.shotsDir;
    }
    std::string pattern = (fs::temp_directory_path(ec) / "tovrel-shots-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return fs::current_path(ec);
    }
    return pattern;
}

void PrintStarted(const TodayItemStatus& now) {
    std::printf("Playing %d/%d: %s (%s)\n", now.entry + 1, now.entryCount,
                text::Utf16ToUtf8(now.title).c_str(), text::Utf16ToUtf8(now.path).c_str());
    std::fflush(stdout);
}

}  // namespace

std::string TakeAutoplayArguments(std::vector<std::string>& args, AutoplayOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--shots") {
            if (i + 1 >= args.size()) {
                return "--shots needs a folder";
            }
            options.shotsDir = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            --i;
        } else if (args[i] == "--shot-every") {
            char* end = nullptr;
            const long ms = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : -1;
            if (i + 1 >= args.size() || end == args[i + 1].c_str() || *end != 0 || ms < 0 || ms > 3600000) {
                return "--shot-every needs milliseconds (0 to 3600000)";
            }
            options.shotEveryMs = int(ms);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            --i;
        }
    }
    return {};
}

int RunAutoplay(TodayScreen& screen, ItemEvents* events, const AutoplayOptions& options) {
    TodayItem* item = screen.FirstAutomated();
    if (item == nullptr || events == nullptr) {
        std::fprintf(stderr, "tovrel-today: no item can be played without a script\n");
        return 1;
    }
    const Automation& automation = item->GetAutomation();
    HWND window = item->Window();
    // The item reports from inside its own handling: only record here, act in the loop.
    std::vector<TodayItemEvent> heard;
    events->Subscribe([&heard](const TodayItemEvent& event) {
        heard.push_back(event);
        ui::EndRunFor();  // the loop below acts on it at once
    });

    const fs::path shots = ShotsFolder(options);
    std::printf("tovrel-today: screenshots go to %s\n", shots.c_str());
    std::fflush(stdout);

    // The screen's refresh queries start the item; it can be pressed once its skin is shown.
    const Clock::time_point waitFrom = Clock::now();
    if (!options.open.empty() && automation.open == nullptr) {
        OpenInItem(*item, options.open);  // says that it takes none
        return 1;
    }
    bool nothingOpened = false;
    const auto start = [&] {
        if (options.open.empty()) {
            return automation.press(window, "play") != FALSE;
        }
        // -1 until the item has started; then the songs are appended and the first plays.
        if (automation.open(window, nullptr, 0, nullptr, nullptr) < 0) {
            return false;
        }
        nothingOpened = OpenInItem(*item, options.open) <= 0;
        return true;
    };
    while (!start()) {
        if (MsSince(waitFrom) > 15000) {
            std::fprintf(stderr, "tovrel-today: the item never showed a play control\n");
            return 1;
        }
        ui::RunFor(10);
    }
    if (nothingOpened) {
        std::fprintf(stderr, "tovrel-today: none of the files given can be played\n");
        return 1;
    }
    std::printf("tovrel-today: skin shown after %ld ms, play pressed\n", MsSince(g_started));
    std::fflush(stdout);

    int status = 0;
    int shotNumber = 0;
    auto shoot = [&] {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%03d.png", shotNumber++);
        if (!ui::SaveScreenshot((shots / name).c_str())) {
            std::fprintf(stderr, "tovrel-today: cannot save %s\n", (shots / name).c_str());
            status = 1;
        }
    };
    int started = 0;
    bool ended = false;
    Clock::time_point nextShot = Clock::now() + std::chrono::milliseconds(1000);
    for (;;) {
        for (const TodayItemEvent& event : heard) {
            if (event.kind == TodayItemTrackStarted) {
                ++started;
                PrintStarted(event.status);
            } else if (event.kind == TodayItemPlaylistEnded) {
                ended = true;
            }
        }
        heard.clear();
        if (ended) {
            break;
        }
        TodayItemStatus now{};
        if (!IsWindow(window) || !automation.status(window, &now)) {
            std::fprintf(stderr, "tovrel-today: the item has gone\n");
            return 1;
        }
        // Every start is reported during the press: stopped now means nothing could start.
        if (now.playState == 0) {
            break;
        }
        if (options.shotEveryMs == 0) {
            nextShot = Clock::now() + std::chrono::milliseconds(kStatusEveryMs);  // the last shot only
        } else if (Clock::now() >= nextShot) {
            shoot();
            nextShot += std::chrono::milliseconds(options.shotEveryMs);
        }
        // Asleep until the item reports something or the next screenshot is due, looking at
        // its state at least once a second: a playing item is not woken up for nothing.
        const auto untilShot =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextShot - Clock::now()).count();
        ui::RunFor(int(std::clamp<long long>(untilShot, 1, kStatusEveryMs)));
    }
    shoot();
    if (started == 0) {
        std::fprintf(stderr, "tovrel-today: nothing on the playlist could be played\n");
        return 1;
    }
    std::printf("tovrel-today: the playlist has ended; %d screenshots in %s\n", shotNumber, shots.c_str());
    return status;
}

}  // namespace host
