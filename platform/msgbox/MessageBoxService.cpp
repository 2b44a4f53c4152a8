// One route for every message box: the presenter, else standard error.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/NoDestructor.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// The presenter is read and replaced only under this mutex.
struct Handlers {
    std::mutex mutex;
    msgbox::Handler presenter;
};

// Never destroyed: a box may be shown while other objects are torn down at exit.
Handlers& TheHandlers() {
    static platform::NoDestructor<Handlers> handlers;
    return handlers.get();
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // A null text becomes empty and a null caption becomes "Error".
    msgbox::Box box{owner, text ? std::u16string(text) : std::u16string(),
                    caption ? std::u16string(caption) : std::u16string(u"Error"), type};
    msgbox::Handler handler;
    {
        auto& handlers = TheHandlers();
        std::lock_guard lock(handlers.mutex);
        // The handler is copied under the lock and called after it, so a presenter may block on
        // the user or call SetPresenter without deadlocking.
        handler = handlers.presenter;
    }
    if (handler) return handler(box);
    // Without a presenter the box is only printed, and the default button is returned as if the
    // user had accepted it.
    std::fprintf(stderr, "[message box] %s: %s\n", text::Utf16ToUtf8(box.caption).c_str(),
                 text::Utf16ToUtf8(box.text).c_str());
    return msgbox::DefaultButton(type);
}

namespace msgbox {

std::vector<int> ButtonsOf(UINT type) {
    // Only the low four bits choose the buttons; any style not listed falls back to a lone OK.
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        default:
            return {IDOK};
    }
}

int DefaultButton(UINT type) {
    const std::vector<int> buttons = ButtonsOf(type);
    // MB_DEFBUTTON2 counts only when a second button exists: MB_OK | MB_DEFBUTTON2 still returns
    // IDOK.
    const bool second = (type & MB_DEFBUTTON2) != 0 && buttons.size() > 1;
    return buttons[second ? 1 : 0];
}

int EscapeButton(UINT type) {
    const std::vector<int> buttons = ButtonsOf(type);
    // Cancel wins over No: MB_YESNOCANCEL gives IDCANCEL, MB_YESNO gives IDNO, and an OK-only box
    // gives IDOK.
    for (int id : {IDCANCEL, IDNO}) {
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) return id;
    }
    return IDOK;
}

Handler SetPresenter(Handler presenter) {
    auto& handlers = TheHandlers();
    std::lock_guard lock(handlers.mutex);
    // Installing the new presenter and taking back the old one is one locked step, so a caller can
    // later restore what it replaced; passing an empty handler removes the presenter.
    std::swap(handlers.presenter, presenter);
    return presenter;
}

}  // namespace msgbox
