// Enter and Escape for every dialog, modeless ones included: the device's dialog manager looks
// at each key before the focused control does and turns these two into the dialog's commands.
// Done once here, on the application's event stream, so that no dialog procedure repeats it.
#include "ui/DialogManager.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "ui/Control.h"
#include "ui/DialogState.h"
#include "ui/MenuBarKeys.h"
#include "ui/PopupMenu.h"
#include "ui/Screen.h"
#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

HWND TopLevelOf(HWND window) {
    WindowPart* part = PartOf(window);
    while (part != nullptr && part->IsChild() && PartOf(part->parent) != nullptr) {
        window = part->parent;
        part = PartOf(window);
    }
    return window;
}

bool IsClass(const WindowPart& part, const WCHAR* name) {
    return part.windowClass && text::CompareNoCase(part.windowClass->name, name) == 0;
}

// The command a key sends to `dialog`, or 0 when the key is not the dialog manager's.
int CommandFor(HWND dialog, HWND focused, int key) {
    if (key == Qt::Key_Escape) {
        return IDCANCEL;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return 0;
    }
    if (focused != nullptr && GetParent(focused) == dialog && IsPushButton(focused)) {
        return GetDlgCtrlID(focused);
    }
    const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(answer) == DC_HASDEFID ? static_cast<int>(LOWORD(answer)) : IDOK;
}

class DialogKeys : public QObject {
public:
    explicit DialogKeys(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Keys are looked at where they reach a widget: the desktop window passes them on to
        // its focus widget, which tells whose they are.
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !object->isWidgetType()) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The menu bar taken by the keyboard, and an open pop-up menu, take every key, as the
        // device's menus do.
        if (MenuBarKeysActive()) {
            if (event->type() == QEvent::KeyPress) MenuBarKey(key);
            return true;
        }
        if (PopupMenuOpen() && QApplication::activePopupWidget() == nullptr) {
            if (event->type() == QEvent::KeyPress) PopupMenuKey(key);
            return true;
        }
        // The left soft key (F1 on a keyboard, or the menu key) takes the active window's menu
        // bar and opens its menu.
        if ((key == Qt::Key_F1 || key == Qt::Key_Menu) && ActiveBar() != nullptr && ActiveBar()->widget) {
            if (event->type() == QEvent::KeyPress) StartMenuBarKeys(ActiveBar()->widget);
            return true;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) {
            return false;
        }
        // An open list of a combo box takes its own Enter and Escape. The list closes on the
        // key and passes it on up to the combo box: that same event is still the list's.
        if (event->type() == QEvent::KeyRelease) {
            const bool listKey = popupKey_ != nullptr;
            popupKey_ = nullptr;
            if (listKey) return false;
        } else if (event == popupKey_) {
            return false;
        }
        if (QApplication::activePopupWidget() != nullptr) {
            if (event->type() == QEvent::KeyPress) popupKey_ = event;
            return false;
        }
        // A key sent to a hidden widget (the list of a combo box that has just closed) is nobody's.
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget != nullptr && !widget->isVisible()) {
            return false;
        }
        HWND focused = WindowOfWidget(widget);
        Screen* screen = TheScreen();
        HWND dialog = focused != nullptr ? TopLevelOf(focused) : (screen ? screen->Active() : nullptr);
        WindowPart* part = PartOf(dialog);
        if (part == nullptr || !part->dialog) {
            return false;
        }
        // In the desktop window the key comes first to the view that shows the screen, not to a
        // control: the control with the focus is the dialog's own.
        if (focused == nullptr && part->widget != nullptr)
            focused = WindowOfWidget(part->widget->focusWidget());
        // A focused list view offers Enter to its parent first (NM_RETURN).
        if (key != Qt::Key_Escape && focused != nullptr && GetParent(focused) == dialog &&
            IsClass(*PartOf(focused), WC_LISTVIEWW)) {
            if (event->type() == QEvent::KeyPress) {
                NMHDR notice{};
                notice.code = NM_RETURN;
                listTookReturn_ = NotifyParent(*PartOf(focused), notice) != 0;
            }
            if (listTookReturn_) return true;
        }
        const int id = CommandFor(dialog, focused, key);
        if (id == 0) {
            return false;
        }
        if (event->type() == QEvent::KeyPress && IsWindowEnabled(dialog)) {
            HWND control = GetDlgItem(dialog, id);
            if (control == nullptr || IsWindowEnabled(control)) {
                // Posted, as the device's button is: the dialog may destroy itself.
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), control ? BN_CLICKED : 0),
                             reinterpret_cast<LPARAM>(control));
            }
        }
        return true;
    }

private:
    static WindowPart* ActiveBar() {
        Screen* screen = TheScreen();
        WindowPart* window = screen != nullptr ? PartOf(screen->Active()) : nullptr;
        return window != nullptr ? PartOf(window->menuBar) : nullptr;
    }

    const QEvent* popupKey_ = nullptr;
    bool listTookReturn_ = false;  // the last Enter pressed in a list view was its parent's
};

}  // namespace

HWND WindowOfWidget(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        for (const auto& object : messages::WindowsOfThread(GetCurrentThreadId())) {
            auto* part = dynamic_cast<WindowPart*>(object->attachment.get());
            if (part != nullptr && part->widget == widget) {
                return object->handle;
            }
        }
    }
    return nullptr;
}

bool IsPushButton(HWND window) {
    WindowPart* part = PartOf(window);
    return part != nullptr && IsClass(*part, WC_BUTTONW) &&
           ((part->style & 0xF) == BS_PUSHBUTTON || (part->style & 0xF) == BS_DEFPUSHBUTTON);
}

void InstallDialogManager() {
    static DialogKeys* keys = nullptr;
    if (keys == nullptr) {
        keys = new DialogKeys(qApp);
        qApp->installEventFilter(keys);
    }
}

}  // namespace ui
