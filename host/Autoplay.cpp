#include "Autoplay.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>

#include "../player/shell/ItemAutomation.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The process's start, for the time to the first frame.
const Clock::time_point g_started = Clock::now();

long MsSince(Clock::time_point from) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
}

struct Automated {
    TodayItemPressFunction press = nullptr;
    TodayItemGetStatusFunction status = nullptr;
    HWND window = nullptr;
};

// The item window of an automatable library is the one its status function accepts; the
// screen's items are the children of one window, so the search is short.
bool FindAutomated(const std::vector<ItemSpec>& items, Automated& found) {
    for (const ItemSpec& spec : items) {
        // Already loaded by the screen; this only finds the handle.
        void* library = dlopen(spec.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) {
            continue;
        }
        found.press = reinterpret_cast<TodayItemPressFunction>(dlsym(library, TodayItemPressName));
        found.status = reinterpret_cast<TodayItemGetStatusFunction>(dlsym(library, TodayItemGetStatusName));
        dlclose(library);
        if (found.press != nullptr && found.status != nullptr) {
            return true;
        }
    }
    return false;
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
        }
    }
    return {};
}

int RunAutoplay(const std::vector<ItemSpec>& items, const AutoplayOptions& options) {
    Automated item;
    if (!FindAutomated(items, item)) {
        std::fprintf(stderr, "tovrel-today: no item can be played without a script\n");
        return 1;
    }
    const fs::path shots = ShotsFolder(options);
    std::printf("tovrel-today: screenshots go to %s\n", shots.c_str());
    std::fflush(stdout);

    // The screen's refresh queries start the item; it can be pressed once its skin is shown.
    const Clock::time_point waitFrom = Clock::now();
    while (!item.press(nullptr, "play")) {
        if (MsSince(waitFrom) > 15000) {
            std::fprintf(stderr, "tovrel-today: the item never showed a play control\n");
            return 1;
        }
        ui::RunFor(10);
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
    bool played = false;
    int lastEntry = -2;
    std::u16string lastTitle;
    Clock::time_point nextShot = Clock::now() + std::chrono::milliseconds(1000);
    const Clock::time_point pressed = Clock::now();
    for (;;) {
        ui::RunFor(50);
        TodayItemStatus now{};
        if (!item.status(nullptr, &now)) {
            std::fprintf(stderr, "tovrel-today: the item has gone\n");
            return 1;
        }
        if (now.playState != 0) {
            played = true;
            if (now.entry != lastEntry || now.title != lastTitle) {
                lastEntry = now.entry;
                lastTitle = now.title;
                std::printf("Playing %d/%d: %s (%s)\n", now.entry + 1, now.entryCount,
                            text::Utf16ToUtf8(now.title).c_str(), text::Utf16ToUtf8(now.path).c_str());
                std::fflush(stdout);
            }
        } else if (played || MsSince(pressed) > 3000) {
            break;  // the playlist ended, or nothing could be played
        }
        if (Clock::now() >= nextShot) {
            shoot();
            nextShot += std::chrono::milliseconds(options.shotEveryMs);
        }
    }
    shoot();
    if (!played) {
        std::fprintf(stderr, "tovrel-today: nothing on the playlist could be played\n");
        return 1;
    }
    std::printf("tovrel-today: the playlist has ended; %d screenshots in %s\n", shotNumber, shots.c_str());
    return status;
}

}  // namespace host
