// A save that is killed at a chosen rename: the process kills itself right before or right
// after its Nth rename, so a test can check both sides of the moment a save becomes visible.
// Usage: save_kill_helper settings HOST_ROOT N before|after
//          writes the settings file again and again, with two sets of names in turns
//        save_kill_helper seed HOST_ROOT N before|after DATA_DIR
//          seeds HOST_ROOT/Player from DATA_DIR as the host's first run does
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlayerFolder.h"
#include "lists/PlayerFolder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "playlist/Settings.h"

namespace {
int renames = 0;
int killAt = 0;
bool killAfter = false;
}  // namespace

// Takes the place of the C library's rename for this process, the platform library included.
extern "C" int rename(const char* from, const char* to) {
    using RenameFunction = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
    const bool last = ++renames == killAt;
    if (last && !killAfter) raise(SIGKILL);
    const int result = real(from, to);
    if (last) raise(SIGKILL);
    return result;
}

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string mode = argv[1];
    const std::filesystem::path root = argv[2];
    killAt = std::atoi(argv[3]);
    killAfter = std::strcmp(argv[4], "after") == 0;
    files::SetDeviceRoot(root);
    msgbox::SetPresenter([](const msgbox::Box&) { return IDOK; });
    if (mode == "settings") {
        registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue,
                            u"\\Player\\tovrelplayer.dll");
        static Settings settings[2];
        text::Copy(settings[0].playlistName, kTextBufferSize, u"default.pl");
        text::Copy(settings[0].skinName, kTextBufferSize, u"first.xml");
        text::Copy(settings[1].playlistName, kTextBufferSize, u"another playlist.pl");
        text::Copy(settings[1].skinName, kTextBufferSize, u"second skin.xml");
        for (int turn = 0;; turn ^= 1) {
            if (!WriteSettings(settings[turn])) return 4;
        }
    }
    if (mode == "seed" && argc == 6) {
        host::PlayerFolder folder;
        return host::PreparePlayerFolder(root / "Player", argv[5], folder).empty() ? 0 : 4;
    }
    return 2;
}
