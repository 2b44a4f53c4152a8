// Window creation, data, text, geometry, visibility, activation and focus.
#include <QApplication>

#include "platform/sync.h"
#include "platform/text.h"
#include "ui/Control.h"
#include "ui/DialogState.h"
#include "ui/Painting.h"
#include "ui/Screen.h"
#include "ui/SurfaceWidget.h"
#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace {

// Reported when a handle has no window part: a child's missing parent in CreateWindowExW, or a bad
// handle in the window-long accessors.
constexpr DWORD kErrorInvalidWindowHandle = 1400;

// A child's widget is placed inside its parent window's widget, and a top-level window's widget on
// the screen's desktop; the result is null when the parent has no part or there is no screen.
QWidget* ParentWidgetFor(const ui::WindowPart& part) {
    if (part.IsChild()) {
        ui::WindowPart* parent = ui::PartOf(part.parent);
        return parent != nullptr ? parent->widget.data() : nullptr;
    }
    ui::Screen* screen = ui::TheScreen();
    return screen != nullptr ? screen->Desktop() : nullptr;
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    ui::Initialize();
    auto windowClass = ui::FindClass(className, instance);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A child must name a live parent window; the check runs before any object exists, so failing
    // leaves nothing to clean up.
    if ((style & WS_CHILD) != 0 && ui::PartOf(parent) == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    // The object, and so the handle, exists before the widget, because SurfaceWidget and class
    // factories are given the handle.
    auto object = messages::CreateWindowObject(windowClass->procedure, nullptr);
    auto owned = std::make_unique<ui::WindowPart>();
    ui::WindowPart& part = *owned;
    part.handle = object->handle;
    part.windowClass = windowClass;
    part.style = style;
    part.exStyle = exStyle;
    if ((style & WS_CHILD) != 0) {
        part.parent = parent;
        // For a child, the menu argument carries the control id: (HMENU)100 gives id 100, which
        // GetDlgItem later matches.
        part.id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu));
    } else {
        // A top-level window's "parent" is its owner.
        part.owner = ui::PartOf(parent) != nullptr ? parent : nullptr;
    }
    // A resource ordinal in place of a name is not text, so the window text stays empty.
    if (windowName != nullptr && !IS_INTRESOURCE(windowName)) {
        part.text = windowName;
    }
    object->attachment = std::move(owned);
    // Counted once the part is attached; UnregisterClassW refuses while this count is above zero.
    ++windowClass->liveWindows;

    QWidget* parentWidget = ParentWidgetFor(part);
    QWidget* widget = windowClass->factory != nullptr ? windowClass->factory(part, parentWidget)
                                                      : new ui::SurfaceWidget(part.handle, parentWidget);
    part.widget = widget;
    // A factory may leave its widget parentless, so a child's widget is put under its parent
    // window's widget here.
    if (part.IsChild() && widget->parentWidget() == nullptr) {
        widget->setParent(parentWidget);
    }
    const QRect work = ui::TheScreen() != nullptr ? ui::TheScreen()->WorkArea() : QRect(0, 0, 240, 320);
    // CW_USEDEFAULT in x sets y too, and in width sets height too: a child starts at 0,0 with size
    // 0x0, a top-level window fills the work area (0,0,240,320 when there is no screen).
    if (x == CW_USEDEFAULT) {
        x = part.IsChild() ? 0 : work.left();
        y = part.IsChild() ? 0 : work.top();
    }
    if (width == CW_USEDEFAULT) {
        width = part.IsChild() ? 0 : work.width();
        height = part.IsChild() ? 0 : work.height();
    }
    // As in SetWindowPos, a control's FittedHeight replaces the requested height before the
    // geometry is applied.
    if (part.control) {
        height = part.control->FittedHeight(height);
    }
    // Negative sizes are clamped to 0; the surface is fitted after each geometry change.
    widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    part.FitSurface();
    widget->setEnabled((style & WS_DISABLED) == 0);
    // Hidden until ShowWindow runs, so WM_CREATE always sees an invisible window.
    widget->hide();

    // Fields follow CREATESTRUCTW's declared order, which puts height and width before y and x.
    CREATESTRUCTW create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // The handle is kept apart from the object, because the procedure may destroy the window
    // during WM_CREATE.
    HWND handle = object->handle;
    // A WM_CREATE result of -1 aborts creation: the window is destroyed and nullptr returned.
    if (messages::CallProcedure(object, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The procedure can also destroy the window without returning -1.
    if (!IsWindow(handle)) {
        return nullptr;  // destroyed itself while being created
    }
    // WS_VISIBLE is cleared first because ShowWindow does nothing when the style already says
    // visible; this way WM_SHOWWINDOW is sent and the widget is really shown.
    if ((style & WS_VISIBLE) != 0) {
        part.style &= ~WS_VISIBLE;
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

// Default handling for the messages below; any other message, or a handle with no part, yields 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return 0;
    }
    switch (message) {
        // BrushColor resolves the class background, either a system colour index or a real brush;
        // with none valid nothing is erased and 0 is returned, otherwise the client rect of the DC
        // in wParam is filled with a temporary brush.
        case WM_ERASEBKGND: {
            bool valid = false;
            const COLORREF colour =
                ui::BrushColor(part->windowClass ? part->windowClass->background : nullptr, valid);
            if (!valid) {
                return 0;
            }
            HBRUSH brush = CreateSolidBrush(colour);
            RECT client{0, 0, part->Size().width(), part->Size().height()};
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            DeleteObject(brush);
            return 1;
        }
        // An empty BeginPaint/EndPaint pair consumes the pending paint.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SETTEXT:
            // A null lParam clears the text; top-level text is shown by the screen, which is
            // refreshed.
            part->text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            if (!part->IsChild() && ui::TheScreen() != nullptr) {
                ui::TheScreen()->Refresh();
            }
            return TRUE;
        case WM_GETTEXT: {
            // A zero buffer size or null buffer copies nothing; otherwise up to wParam characters
            // go through text::Copy, whose result is returned.
            if (wParam == 0 || lParam == 0) {
                return 0;
            }
            return static_cast<LRESULT>(text::Copy(reinterpret_cast<LPWSTR>(lParam), wParam, part->text));
        }
        case WM_GETTEXTLENGTH:
            // Counted in UTF-16 units, without a terminator.
            return static_cast<LRESULT>(part->text.size());
        case WM_SETFONT:
            part->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(part->font);
        default:
            return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

// Both the message object and the window part must exist; dialog indices read 0 on a window that
// is not a dialog.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    auto object = ui::ObjectOf(window);
    ui::WindowPart* part = ui::PartOf(window);
    if (!object || part == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(object->procedure);
        case GWL_ID:
            return part->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(part->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(part->exStyle);
        case GWL_USERDATA:
            return part->userData;
        case DWL_MSGRESULT:
            return part->dialog ? part->dialogResult : 0;
        case DWL_DLGPROC:
            return part->dialog ? reinterpret_cast<LONG_PTR>(part->dialog->procedure) : 0;
        case DWL_USER:
            return part->dialog ? part->dialogUser : 0;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    auto object = ui::ObjectOf(window);
    ui::WindowPart* part = ui::PartOf(window);
    if (!object || part == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    // The old value is read through the getter, so an unknown index has already set
    // ERROR_INVALID_PARAMETER before the switch returns 0.
    LONG_PTR previous = GetWindowLongPtrW(window, index);
    switch (index) {
        case GWL_WNDPROC:
            // Replacing the procedure subclasses the window; the returned previous procedure can
            // be chained through CallWindowProcW.
            object->procedure = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_ID:
            part->id = static_cast<int>(value);
            break;
        case GWL_STYLE:
            part->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            part->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_USERDATA:
            part->userData = value;
            break;
        case DWL_MSGRESULT:
            part->dialogResult = value;
            break;
        case DWL_DLGPROC:
            // On a window that is not a dialog the new procedure is ignored.
            if (part->dialog) {
                part->dialog->procedure = reinterpret_cast<DLGPROC>(value);
            }
            break;
        case DWL_USER:
            part->dialogUser = value;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    return previous;
}

// The 32-bit forms truncate the pointer-sized values.
LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }

LONG SetWindowLongW(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

HWND GetParent(HWND window) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return nullptr;
    }
    // A child reports its parent, a top-level window its owner (or nullptr).
    return part->IsChild() ? part->parent : part->owner;
}

HWND GetDlgItem(HWND dialog, int id) {
    for (HWND child : ui::ChildrenOf(dialog)) {
        // The first child with the id wins when ids repeat; nullptr when none matches.
        if (ui::PartOf(child)->id == id) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    ui::WindowPart* part = ui::PartOf(window);
    return part != nullptr ? part->id : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (ui::PartOf(window) == nullptr) {
        return FALSE;
    }
    // Sent as WM_SETTEXT so the window's procedure can intercept it; DefWindowProcW stores the
    // text.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int count) {
    if (ui::PartOf(window) == nullptr || buffer == nullptr || count <= 0) {
        return 0;
    }
    // count is the buffer size in characters, passed as wParam.
    return static_cast<int>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
    if (ui::PartOf(window) == nullptr) {
        return 0;
    }
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL ShowWindow(HWND window, int command) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return FALSE;
    }
    const bool wasVisible = (part->style & WS_VISIBLE) != 0;
    // Any command other than SW_HIDE shows; the return value is the previous visibility, and no
    // message is sent when nothing changes.
    const bool show = command != SW_HIDE;
    if (show == wasVisible) {
        return wasVisible ? TRUE : FALSE;
    }
    // WM_SHOWWINDOW goes out before the state changes; its handler may destroy the window, hence
    // the lookup again.
    SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (ui::PartOf(window) == nullptr) {
        return wasVisible ? TRUE : FALSE;
    }
    if (show) {
        part->style |= WS_VISIBLE;
        part->widget->show();
        InvalidateRect(window, nullptr, TRUE);
        if (!part->IsChild() && ui::TheScreen() != nullptr) {
            // SW_SHOWNA only raises and refreshes; other show commands make the screen activate
            // the window.
            if (command == SW_SHOWNA) {
                part->widget->raise();
                ui::TheScreen()->Refresh();
            } else {
                ui::TheScreen()->Activate(window);
            }
        }
    } else {
        part->style &= ~WS_VISIBLE;
        part->widget->hide();
        if (!part->IsChild() && ui::TheScreen() != nullptr) {
            // A hidden top-level window is handed to the screen's Forget.
            ui::TheScreen()->Forget(window);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr || (part->style & WS_VISIBLE) == 0) {
        return FALSE;
    }
    // Visible only if this window and each child ancestor up to its top-level window carry
    // WS_VISIBLE.
    return part->IsChild() && part->parent != nullptr ? IsWindowVisible(part->parent) : TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return FALSE;
    }
    const bool wasDisabled = (part->style & WS_DISABLED) != 0;
    if (enable) {
        part->style &= ~WS_DISABLED;
    } else {
        part->style |= WS_DISABLED;
    }
    part->widget->setEnabled(enable != FALSE);
    // WM_ENABLE is sent only on a real change: disabled and now enabled gives true == true;
    // already enabled and enabled again gives false == true, so nothing is sent.
    if (wasDisabled == (enable != FALSE)) {
        SendMessageW(window, WM_ENABLE, enable, 0);
    }
    // Returns whether the window was disabled before the call.
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    ui::WindowPart* part = ui::PartOf(window);
    return part != nullptr && (part->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    (void)insertAfter;
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return FALSE;
    }
    // insertAfter is ignored: without SWP_NOZORDER the window simply goes to the top of its
    // siblings.
    QRect geometry = part->widget->geometry();
    const QSize oldSize = geometry.size();
    if ((flags & SWP_NOMOVE) == 0) {
        geometry.moveTo(x, y);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        if (part->control) {
            height = part->control->FittedHeight(height);
        }
        geometry.setSize(QSize(std::max(0, width), std::max(0, height)));
    }
    // Compared before setGeometry, while the widget still holds the old position.
    const bool moved = geometry.topLeft() != part->widget->geometry().topLeft();
    part->widget->setGeometry(geometry);
    part->FitSurface();
    if ((flags & SWP_NOZORDER) == 0) {
        part->widget->raise();
    }
    if (moved) {
        // The new x and y are truncated to WORDs and packed into lParam.
        SendMessageW(window, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(geometry.x()), static_cast<WORD>(geometry.y())));
    }
    // IsWindow guards against a WM_MOVE handler that destroyed the window, and the part is looked
    // up again after WM_SIZE for the same reason.
    if (geometry.size() != oldSize && IsWindow(window)) {
        SendMessageW(window, WM_SIZE, 0,
                     MAKELPARAM(static_cast<WORD>(geometry.width()), static_cast<WORD>(geometry.height())));
        ui::WindowPart* still = ui::PartOf(window);
        if (still != nullptr && (flags & SWP_NOREDRAW) == 0) {
            const UINT classStyle = still->windowClass ? still->windowClass->style : 0;
            // With CS_HREDRAW or CS_VREDRAW the whole window is redrawn.
            if ((classStyle & (CS_HREDRAW | CS_VREDRAW)) != 0) {
                InvalidateRect(window, nullptr, TRUE);
            } else {
                // Only what the new size uncovered.
                QRegion uncovered =
                    QRegion(QRect(QPoint(0, 0), geometry.size())) - QRegion(QRect(QPoint(0, 0), oldSize));
                // Growing 100x50 to 120x50 leaves the strip x 100..119, invalidated as
                // {100,0,120,50} since QRect's right() and bottom() are inclusive; shrinking
                // leaves an empty region, so nothing is invalidated.
                for (const QRect& r : uncovered) {
                    RECT rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
                    InvalidateRect(window, &rect, TRUE);
                }
            }
        }
    }
    // Show or hide comes after the geometry change; SWP_NOACTIVATE maps to SW_SHOWNA.
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(window, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(window, SW_HIDE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // MoveWindow never changes stacking, and repaint FALSE suppresses the invalidation after a
    // resize.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND window, RECT* rect) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, part->Size().width(), part->Size().height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr || rect == nullptr) {
        return FALSE;
    }
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    *rect = RECT{origin.x, origin.y, origin.x + part->Size().width(), origin.y + part->Size().height()};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr || point == nullptr) {
        return FALSE;
    }
    // Adds widget offsets up through each child's parent and stops at the top-level window, whose
    // offset is on the screen's desktop: a child at (10,20) in a top-level window at (0,26) gives
    // (10,46).
    for (ui::WindowPart* p = part; p != nullptr; p = p->IsChild() ? ui::PartOf(p->parent) : nullptr) {
        point->x += p->widget->x();
        point->y += p->widget->y();
    }
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    POINT origin{0, 0};
    if (point == nullptr || !ClientToScreen(window, &origin)) {
        return FALSE;
    }
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

HWND SetActiveWindow(HWND window) {
    ui::Screen* screen = ui::TheScreen();
    ui::WindowPart* part = ui::PartOf(window);
    // Only top-level windows become active; the previously active window is returned.
    if (screen == nullptr || part == nullptr || part->IsChild()) {
        return nullptr;
    }
    HWND previous = screen->Active();
    screen->Activate(window);
    return previous;
}

BOOL SetForegroundWindow(HWND window) {
    if (ui::PartOf(window) == nullptr) {
        return FALSE;
    }
    // Foreground and active are the same thing here, so this always succeeds for a live window.
    SetActiveWindow(window);
    return TRUE;
}

HWND GetActiveWindow() {
    ui::Screen* screen = ui::TheScreen();
    return screen != nullptr ? screen->Active() : nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

namespace {

// Maps Qt's focus widget back to a handle by scanning every window of the current thread.
HWND FocusedWindow() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return nullptr;
    }
    for (const auto& object : messages::WindowsOfThread(GetCurrentThreadId())) {
        auto* part = dynamic_cast<ui::WindowPart*>(object->attachment.get());
        // A control's widget may hand focus to an inner widget (a combo box's editor).
        if (part != nullptr && part->widget != nullptr &&
            (part->widget == focus || (part->control && part->widget->isAncestorOf(focus)))) {
            return object->handle;
        }
    }
    return nullptr;
}

}  // namespace

HWND SetFocus(HWND window) {
    HWND previous = FocusedWindow();
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return previous;
    }
    // Qt focus moves first; then the old window gets WM_KILLFOCUS naming the new one and the new
    // window gets WM_SETFOCUS naming the old one, with no messages when focus stays on the same
    // window.
    part->widget->setFocus(Qt::OtherFocusReason);
    if (previous != window) {
        if (previous != nullptr) {
            SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        }
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return FocusedWindow(); }
