// tovrel-today: the home screen. Reads which items to show, registers and loads each one,
// and runs the screen in a window or headless.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "FolderLock.h"
#include "HostOptions.h"
#include "OpenLocations.h"
#include "PlayerFolder.h"
#include "ScriptRunner.h"
#include "TodayScreen.h"
#include "mpris/Mpris.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/wave.h"

namespace {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// Whether Qt can open a window: a desktop display, or a platform named explicitly.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// The player beside the host: in the installed library folder, else in the build tree's lib/.
fs::path DefaultPlugin(const fs::path& exeDir) {
    const fs::path installed = (exeDir / TOVREL_BIN_TO_LIB / "libTovrelPlayer.so").lexically_normal();
    std::error_code ec;
    if (fs::exists(installed, ec)) {
        return installed;
    }
    return exeDir.parent_path() / "lib" / "libTovrelPlayer.so";
}

// The player's icon: installed beside the data (share/icons), or made in the build tree.
fs::path WindowIcon(const fs::path& exeDir, const fs::path& dataDir) {
    for (const fs::path& icons : {dataDir / ".." / "icons", exeDir.parent_path() / "icons"}) {
        // Large enough for a task bar; X servers refuse a window property as big as 256 x 256.
        for (const char* size : {"64x64", "48x48", "128x128"}) {
            const fs::path file = icons / "hicolor" / size / "apps" / "tovrel-player.png";
            std::error_code ec;
            if (fs::exists(file, ec)) {
                return file.lexically_normal();
            }
        }
    }
    return {};
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tovrel-today: %s\n", message.c_str());
    return 1;
}

// A first run on a full disk leaves skins or songs out of the player folder: say which and why
// (in a window too, where standard error is not seen), and that the next start copies them.
void ReportUnseeded(const std::vector<std::string>& unseeded) {
    if (unseeded.empty()) return;
    std::string text = "Some files of the player folder could not be created; the next start tries again.\n";
    constexpr std::size_t kShown = 5;
    for (std::size_t i = 0; i < unseeded.size() && i < kShown; ++i) text += "\n" + unseeded[i];
    if (unseeded.size() > kShown) text += "\n(and " + std::to_string(unseeded.size() - kShown) + " more)";
    MessageBoxW(nullptr, text::Utf8ToUtf16(text).c_str(), u"Tovrel Today", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--version") {
            std::printf("tovrel-today %s\n", TOVREL_VERSION);
            return 0;
        }
    }
    // Headless without a script the screen plays its player item (see Autoplay.h).
    host::AutoplayOptions autoplay;
    std::string problem = host::TakeAutoplayArguments(args, autoplay);
    if (problem.empty()) {
        problem = host::ParseOptions(args, options);
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "tovrel-today: %s\n%s", problem.c_str(), host::UsageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::UsageText().c_str(), stdout);
        return 0;
    }

    // Read the script before anything starts, so that a bad script changes nothing.
    std::vector<host::ScriptCommand> script;
    if (options.script) {
        std::ifstream in(*options.script, std::ios::binary);
        if (!in) {
            return Fail("cannot read the script " + options.script->string());
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (!host::ParseScript(text.str(), options.script->string(), script, error)) {
            return Fail(error);
        }
    }

    const fs::path root = options.deviceRoot.value_or(host::HomeDir());
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        return Fail("the device root " + root.string() + " is not a folder");
    }
    files::SetDeviceRoot(fs::weakly_canonical(fs::absolute(root), ec));
    if (options.audio && !wave::SetBackend(*options.audio)) {
        return Fail("unknown sound backend " + *options.audio);
    }

    const fs::path exeDir = ExecutableDir();
    const fs::path dataDir = options.dataDir.value_or(exeDir / TOVREL_BIN_TO_DATA);
    host::PlayerFolder folder;
    const std::string folderProblem =
        host::PreparePlayerFolder(options.playerDir.value_or(host::DefaultPlayerDir()), dataDir, folder);
    if (!folderProblem.empty()) {
        return Fail(folderProblem);
    }
    // Two screens on one folder would both play and overwrite each other's playlists.
    // Songs named on the command line, absolute so that a running screen can be given them.
    const std::vector<std::string> locations = host::AbsoluteLocations(options.open, fs::current_path(ec));
    host::FolderLock folderLock;
    std::string lockProblem;
    if (!folderLock.Acquire(folder.hostPath, lockProblem)) {
        // The screen running on this folder takes the songs and comes to the front.
        if (host::HandToRunningScreen(host::FolderLock::Holder(folder.hostPath), locations)) {
            return 0;
        }
        return Fail(lockProblem);
    }

    std::vector<host::ItemSpec> items = options.items;
    if (items.empty()) {
        const fs::path config = options.configFile.value_or(host::DefaultConfigFile());
        std::vector<std::string> configProblems;
        if (fs::exists(config, ec)) {
            items = host::ReadItemConfig(config, configProblems);
        }
        for (const std::string& p : configProblems) {
            std::fprintf(stderr, "tovrel-today: %s\n", p.c_str());
        }
        if (items.empty()) {
            items.push_back({"Tovrel Player", DefaultPlugin(exeDir)});
        }
    }

    if (!options.headless && !HasDisplay()) {
        std::fputs(
            "tovrel-today: no display (DISPLAY and WAYLAND_DISPLAY are unset, QT_QPA_PLATFORM names "
            "none); running headless\n",
            stderr);
        options.headless = true;
    }
    if (options.headless) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ui::ScreenOptions screen;
    screen.onScreen = !options.headless;
    screen.width = options.screenWidth;
    screen.height = options.screenHeight;
    screen.scale = options.headless ? 1 : options.scale;
    screen.windowTitle = "Tovrel Today";
    // As the desktop entry names the program and its icon.
    const std::string icon = WindowIcon(exeDir, dataDir).string();
    screen.iconPath = icon.empty() ? nullptr : icon.c_str();
    screen.desktopName = "tovrel-today";
    ui::Initialize(screen);
    if (!options.headless) {
        ui::InstallMessageBoxPresenter();
    }

    int status = 0;
    {
        host::TodayScreen today;
        for (const host::ItemSpec& spec : items) {
            // The item finds its folder from this value: the player folder plus its file name.
            const std::u16string registered =
                folder.devicePath + text::Utf8ToUtf16(spec.path.filename().string());
            registry::SetString(HKEY_LOCAL_MACHINE,
                                std::u16string(kTodayItemsKey) + u"\\" + text::Utf8ToUtf16(spec.name),
                                kTodayItemLibraryValue, registered);
            std::string error;
            auto item = host::TodayItem::Load(spec.name, spec.path, registered, today.Window(), error);
            if (!item) {
                std::fprintf(stderr, "tovrel-today: item %s skipped: %s\n", spec.name.c_str(), error.c_str());
                continue;
            }
            today.AddItem(std::move(item));
        }
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kShellReadyEventName);
        SetEvent(ready);
        std::optional<host::ItemEvents> events;
        if (host::TodayItem* automated = today.FirstAutomated()) {
            events.emplace(*automated);
        }
        std::unique_ptr<host::Mpris> mpris;
        if (events) {
            mpris = host::Mpris::Start(*today.FirstAutomated(), *events);
        }
        if (mpris) {
            today.SetRefreshListener([&mpris] { mpris->Poll(); });
        }
        ReportUnseeded(folder.unseeded);
        today.Start();
        const bool autoplaying = options.headless && !options.script;
        if (!locations.empty() && !autoplaying) {
            if (host::TodayItem* automated = today.FirstAutomated()) {
                host::OpenInItem(*automated, locations);
            }
        }
        autoplay.open = autoplaying ? locations : std::vector<std::string>{};
        if (options.headless && options.script) {
            status = host::RunScript(script, fs::current_path());
        } else if (options.headless) {
            status = host::RunAutoplay(today, events ? &*events : nullptr, autoplay);
        } else {
            status = ui::RunUntilQuit();
        }
        today.SetRefreshListener(nullptr);
        mpris.reset();
        events.reset();
        today.Close();
        ResetEvent(ready);
        CloseHandle(ready);
    }
    ui::DestroyAllWindows();
    // Qt's objects and the plug-ins' remains are left to the process's end.
    std::fflush(nullptr);
    _exit(status);
}
