/*
 * Tracks the UI layer's state for each window and finds windows of the calling thread through that
 * state. Destruction runs in two phases: BeforeDestroy tears down owned windows, then children,
 * then the menu bar, and hides the widget; AfterDestroy lowers the class's live count, ends a
 * modal dialog loop, and makes the screen forget a top-level window. The lookups and tree queries
 * see only windows of the current thread whose attachment is a WindowPart.
 */
#include "ui/WindowPart.h"

#include "platform/sync.h"
#include "ui/Control.h"
#include "ui/DialogState.h"
#include "ui/Screen.h"
#include "ui/WindowClass.h"

namespace ui {

WindowPart::WindowPart() = default;

WindowPart::~WindowPart() {
    if (widget) {
        // Never delete a widget that may be inside one of its own event handlers: a control's
        // click can end in DestroyWindow of its dialog.
        widget->hide();
        widget->deleteLater();
    }
}

QSize WindowPart::Size() const { return widget ? widget->size() : QSize(); }

void WindowPart::FitSurface() {
    // Controls draw through their own widgets and have no surface.
    if (control || !widget) {
        return;
    }
    // A zero-sized widget still gets a 1x1 surface, so the image is never null once fitted.
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    if (surface.size() == size) {
        return;
    }
    // For example, going from 100x80 to 60x120 copies 80 rows of 60 pixels (240 bytes each, 4
    // bytes per RGB32 pixel) and leaves rows 80 to 119 white.
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(Qt::white);
    if (!surface.isNull()) {
        for (int y = 0; y < std::min(surface.height(), size.height()); ++y) {
            std::memcpy(grown.scanLine(y), surface.constScanLine(y),
                        static_cast<std::size_t>(std::min(surface.width(), size.width())) * 4);
        }
    }
    surface = std::move(grown);
}

void WindowPart::BeforeDestroy(HWND window) {
    // Owned windows and children go first, each with its own WM_DESTROY.
    for (HWND owned : OwnedWindows(window)) {
        DestroyWindow(owned);
    }
    for (HWND child : ChildrenOf(window)) {
        DestroyWindow(child);
    }
    // Cleared so that a later pass never destroys the same bar again.
    if (menuBar != nullptr) {
        DestroyWindow(menuBar);
        menuBar = nullptr;
    }
    if (widget) {
        widget->hide();
    }
}

void WindowPart::AfterDestroy(HWND window) {
    if (windowClass) {
        // Keeps the class's count of live windows in step with destruction.
        --windowClass->liveWindows;
    }
    // A dialog destroyed while its modal loop runs is marked ended, and the loop is made to exit.
    if (dialog && dialog->modalLoop) {
        dialog->ended = true;
        dialog->modalLoop->exit(0);
    }
    if (!IsChild()) {
        if (Screen* screen = TheScreen()) {
            screen->Forget(window);
        }
    }
}

WindowPart* PartOf(HWND window) {
    auto object = messages::FindWindowObject(window);
    // A window of another thread counts as not found, the same as an invalid handle.
    if (!object || object->threadId != GetCurrentThreadId()) {
        return nullptr;
    }
    // Null when the attachment is not a WindowPart.
    return dynamic_cast<WindowPart*>(object->attachment.get());
}

std::shared_ptr<messages::Window> ObjectOf(HWND window) {
    auto object = messages::FindWindowObject(window);
    if (!object || object->threadId != GetCurrentThreadId()) {
        return nullptr;
    }
    return object;
}

namespace {

template <class Pred>
std::vector<HWND> WindowsWhere(Pred pred) {
    std::vector<HWND> result;
    for (const auto& object : messages::WindowsOfThread(GetCurrentThreadId())) {
        auto* part = dynamic_cast<WindowPart*>(object->attachment.get());
        if (part != nullptr && pred(*part)) {
            result.push_back(object->handle);
        }
    }
    return result;
}

}  // namespace

std::vector<HWND> ChildrenOf(HWND parent) {
    return WindowsWhere([&](const WindowPart& p) { return p.IsChild() && p.parent == parent; });
}

std::vector<HWND> TopLevelWindows() {
    return WindowsWhere([](const WindowPart& p) { return !p.IsChild(); });
}

std::vector<HWND> OwnedWindows(HWND owner) {
    // The null check keeps a null owner from matching every unowned top-level window.
    return WindowsWhere(
        [&](const WindowPart& p) { return !p.IsChild() && p.owner == owner && owner != nullptr; });
}

}  // namespace ui
