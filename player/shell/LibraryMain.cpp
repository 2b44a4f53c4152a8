// The library's load and unload: the library-lifetime objects in their order, and the hooks
// that stand in for the system's attach and detach notifications.
#include <dlfcn.h>

#include "platform/ui.h"
#include "resources/Resources.h"
#include "shell/AppState.h"
#include "shell/CVarnettPlayer.h"

// Constructed in this order when the library is loaded, destroyed in reverse when it goes.
SkinLayout skinLayout;
SkinView skinView;
Settings settings;
AppState appState;

namespace {

// The instance handle is the library's load address, as on the device: unique per loaded
// library and stable while it stays loaded.
HINSTANCE ThisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisModule), &info) == 0) {
        return nullptr;
    }
    return static_cast<HINSTANCE>(info.dli_fbase);
}

// Attach and detach. An object defined after the four above is constructed after them when
// the library is loaded and destroyed before them when it is unloaded (dlclose, or the end of
// a program that links the player directly), so detach still finds the state in place. The
// item class can only go once no item window is left; a host destroys its items first.
struct LibraryAttachment {
    LibraryAttachment() { appState.instance = ThisModule(); }
    ~LibraryAttachment() {
        if (appState.instance != nullptr) {
            UnregisterClassW(resources::String(IDS_ITEM_CLASS), appState.instance);
        }
        appState.instance = nullptr;
    }
    LibraryAttachment(const LibraryAttachment&) = delete;
    LibraryAttachment& operator=(const LibraryAttachment&) = delete;
};

const LibraryAttachment attachment;

}  // namespace

CVarnettPlayer& CVarnettPlayer::operator=(const CVarnettPlayer& other) {
    value_ = other.value_;
    return *this;
}
