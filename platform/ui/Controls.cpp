// What every control shares: its window procedure, notifications to the parent, and the
// registration of the control classes.
#include "ui/Control.h"
#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace ui {

QWidget* CreateStaticWidget(WindowPart& part, QWidget* parent);
QWidget* CreateButtonWidget(WindowPart& part, QWidget* parent);
QWidget* CreateEditWidget(WindowPart& part, QWidget* parent);
QWidget* CreateComboBoxWidget(WindowPart& part, QWidget* parent);
QWidget* CreateListViewWidget(WindowPart& part, QWidget* parent);

// Without a parent nothing is sent. The id is cut to a WORD to fit MAKEWPARAM.
void NotifyCommand(const WindowPart& part, WORD code) {
    if (part.parent == nullptr) {
        return;
    }
    SendMessageW(part.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(part.id), code),
                 reinterpret_cast<LPARAM>(part.handle));
}

// hwndFrom and idFrom are filled in even when there is no parent, in which case the answer is 0.
LRESULT NotifyParent(const WindowPart& part, NMHDR& header) {
    header.hwndFrom = part.handle;
    header.idFrom = static_cast<UINT_PTR>(part.id);
    if (part.parent == nullptr) {
        return 0;
    }
    return SendMessageW(part.parent, WM_NOTIFY, static_cast<WPARAM>(part.id),
                        reinterpret_cast<LPARAM>(&header));
}

LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowPart* part = PartOf(window);
    if (part != nullptr && part->control) {
        // The font is turned into a QFont before Handle sees WM_SETFONT, and only when GetObjectW
        // fills a LOGFONTW. A zero face or height keeps the widget's current one. The height's
        // sign is dropped, so both negative and positive heights become a pixel size.
        if (message == WM_SETFONT) {
            QFont font = part->widget->font();
            LOGFONTW logFont{};
            if (GetObjectW(reinterpret_cast<HGDIOBJ>(wParam), sizeof(logFont), &logFont) != 0) {
                if (logFont.lfFaceName[0] != 0) {
                    font.setFamily(QString::fromUtf16(logFont.lfFaceName));
                }
                if (logFont.lfHeight != 0) {
                    font.setPixelSize(std::abs(logFont.lfHeight));
                }
                font.setBold(logFont.lfWeight >= FW_BOLD);
                part->control->ApplyFont(font);
            }
        }
        // WM_SETFONT also reaches Handle, and it goes on to DefWindowProcW if Handle does not take
        // it.
        bool handled = false;
        const LRESULT result = part->control->Handle(*part, message, wParam, lParam, handled);
        if (handled) {
            return result;
        }
    }
    // Windows without a part or a control go straight to default processing.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Every class shares ControlProc; they differ only in the widget factory that builds their Qt
// widget.
void RegisterControlClasses() {
    RegisterSystemClass(WC_STATICW, ControlProc, CreateStaticWidget, nullptr);
    RegisterSystemClass(WC_BUTTONW, ControlProc, CreateButtonWidget, nullptr);
    RegisterSystemClass(WC_EDITW, ControlProc, CreateEditWidget, nullptr);
    RegisterSystemClass(WC_COMBOBOXW, ControlProc, CreateComboBoxWidget, nullptr);
    RegisterSystemClass(WC_LISTVIEWW, ControlProc, CreateListViewWidget, nullptr);
}

}  // namespace ui
