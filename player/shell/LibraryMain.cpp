// The library's load and unload: the library-lifetime objects in their order, and the hooks
// that stand in for the system's attach and detach notifications.
#include <dlfcn.h>

#include "platform/ui.h"
#include "resources/Resources.h"
#include "shell/CVarnettPlayer.h"
#include "shell/PlayerShell.h"

namespace {

// Made when the library is loaded (its records in their order), destroyed when it goes.
PlayerShell shell;

// The instance handle is the library's load address, as on the device: unique per loaded
// library and stable while it stays loaded.
HINSTANCE ThisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisModule), &info) == 0) {
        return nullptr;
    }
    return static_cast<HINSTANCE>(info.dli_fbase);
}

// Attach and detach. An object defined after the shell is constructed after it when
// the library is loaded and destroyed before it when it is unloaded (dlclose, or the end of
// a program that links the player directly), so detach still finds the state in place. The
// item class can only go once no item window is left; a host destroys its items first.
struct LibraryAttachment {
    LibraryAttachment() { shell.State().instance = ThisModule(); }
    ~LibraryAttachment() {
        AppState& state = shell.State();
        if (state.instance != nullptr) {
            UnregisterClassW(resources::String(IDS_ITEM_CLASS), state.instance);
        }
        state.instance = nullptr;
    }
    LibraryAttachment(const LibraryAttachment&) = delete;
    LibraryAttachment& operator=(const LibraryAttachment&) = delete;
};

const LibraryAttachment attachment;

}  // namespace

PlayerShell& Shell() { return shell; }

CVarnettPlayer& CVarnettPlayer::operator=(const CVarnettPlayer& other) {
    value_ = other.value_;
    return *this;
}
