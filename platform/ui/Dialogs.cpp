// Dialogs from in-code templates: the dialog window class, creation with the controls laid out
// in dialog units, modal runs and the item helpers.
#include <QFontMetrics>
#include <cmath>

#include "platform/msgbox.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "ui/Control.h"
#include "ui/DialogManager.h"
#include "ui/DialogState.h"
#include "ui/MessagePump.h"
#include "ui/Screen.h"
#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

constexpr WCHAR kDialogClass[] = u"#32770";

// Dialog messages go first to the procedure stored in the dialog's state, and anything it leaves
// unhandled (answer 0) goes on to DefDlgProcW. A window without dialog state, or a dialog created
// with a null procedure, gets DefDlgProcW alone.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowPart* part = PartOf(window);
    if (part == nullptr || !part->dialog || part->dialog->procedure == nullptr) {
        return DefDlgProcW(window, message, wParam, lParam);
    }
    const INT_PTR answer = part->dialog->procedure(window, message, wParam, lParam);
    // The procedure may have destroyed the window while handling the message, so the part is
    // looked up again before its DWL_MSGRESULT value is read.
    WindowPart* still = PartOf(window);
    if (still == nullptr) {
        return answer;
    }
    if (answer != 0) {
        // WM_INITDIALOG's answer is the result itself; other handled messages answer with the
        // value the procedure left in DWL_MSGRESULT.
        return message == WM_INITDIALOG ? answer : still->dialogResult;
    }
    return DefDlgProcW(window, message, wParam, lParam);
}

// Converts dialog units to pixels with truncating integer division. For example, with baseX 6 and
// baseY 13, x 10 gives 10*6/4 = 15 and y 20 gives 260/8 = 32.
QRect PixelRect(const DialogState& state, short x, short y, short cx, short cy) {
    return QRect(x * state.baseX / 4, y * state.baseY / 8, cx * state.baseX / 4, cy * state.baseY / 8);
}

// Returns the first child, in ChildrenOf order, that is a tab stop and is not disabled. If there
// is none, it returns the first child of any kind, and it returns null for a dialog with no
// children.
HWND FirstFocusable(HWND dialog) {
    HWND first = nullptr;
    for (HWND child : ChildrenOf(dialog)) {
        WindowPart* part = PartOf(child);
        if ((part->style & WS_TABSTOP) != 0 && (part->style & WS_DISABLED) == 0) {
            return child;
        }
        if (first == nullptr) {
            first = child;
        }
    }
    return first;
}

}  // namespace

// An empty or null face keeps Qt's default family. A point size of 0 becomes 8 points, which is
// 8*96/72 = 10.67, rounded to 11 pixels. Nine points gives exactly 12 pixels.
QFont DialogFont(LPCWSTR face, WORD pointSize) {
    QFont font;
    if (face != nullptr && face[0] != 0) {
        const QString name = QString::fromUtf16(face);
        // "System" names the device's dialog face; fontconfig picks the nearest sans face.
        font.setFamily(name.compare(QStringLiteral("System"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("Tahoma")
                           : name);
        font.setStyleHint(QFont::SansSerif);
    }
    // Points at the device's 96 pixels per inch.
    const int points = pointSize > 0 ? pointSize : 8;
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    return font;
}

// baseX is the average advance of the 52 letters, rounded. For example, an alphabet 312 pixels
// wide gives 6. baseY is the font's line height. Both are at least 1, so that PixelRect and
// MapDialogRect never work with a zero unit.
void DialogBaseUnits(const QFont& font, int& baseX, int& baseY) {
    const QFontMetrics metrics(font);
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseX = std::max(1, static_cast<int>(std::lround(metrics.horizontalAdvance(kAlphabet) / 52.0)));
    baseY = std::max(1, metrics.height());
}

void RegisterDialogClass() {
    // Follows the Win32 convention that a system colour index plus 1 may stand in for a background
    // brush.
    RegisterSystemClass(kDialogClass, DialogWindowProc, nullptr,
                        reinterpret_cast<HBRUSH>(std::uintptr_t{COLOR_WINDOW + 1}));
}

}  // namespace ui

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The device turns a close into the dialog's cancel.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case WM_INITDIALOG:
            return TRUE;
        // Stores only the low word. An id of 0 clears the stored default, and DM_GETDEFID then
        // searches again.
        case DM_SETDEFID:
            if (ui::WindowPart* part = ui::PartOf(dialog); part != nullptr && part->dialog) {
                part->dialog->defaultId = static_cast<int>(LOWORD(wParam));
            }
            return TRUE;
        // Looks in order: the id stored by DM_SETDEFID, then the first BS_DEFPUSHBUTTON child,
        // then IDOK. The high word is always DC_HASDEFID, so when the procedure leaves this
        // message alone, Enter in the dialog manager always has an id to send.
        case DM_GETDEFID: {
            ui::WindowPart* part = ui::PartOf(dialog);
            int id = part != nullptr && part->dialog ? part->dialog->defaultId : 0;
            if (id == 0) {
                id = IDOK;
                for (HWND child : ui::ChildrenOf(dialog)) {
                    if (ui::IsPushButton(child) && (ui::PartOf(child)->style & 0xF) == BS_DEFPUSHBUTTON) {
                        id = GetDlgCtrlID(child);
                        break;
                    }
                }
            }
            return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(id), DC_HASDEFID));
        }
        default:
            return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param) {
    if (dialogTemplate == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ui::Initialize();
    // The font and base units are worked out before the window exists, because the template gives
    // the dialog's own size and position in dialog units too.
    auto state = std::make_unique<ui::DialogState>();
    state->procedure = procedure;
    state->font = ui::DialogFont(dialogTemplate->fontFace, dialogTemplate->pointSize);
    ui::DialogBaseUnits(state->font, state->baseX, state->baseY);

    const bool child = (dialogTemplate->style & WS_CHILD) != 0;
    QRect rect =
        ui::PixelRect(*state, dialogTemplate->x, dialogTemplate->y, dialogTemplate->cx, dialogTemplate->cy);
    const QRect work = ui::TheScreen()->WorkArea();
    // A child dialog keeps the template's position relative to its parent. A top-level dialog is
    // either centred in the work area or offset from the work area's top-left corner.
    if (!child) {
        if ((dialogTemplate->style & DS_CENTER) != 0) {
            rect.moveCenter(work.center());
        } else {
            rect.translate(work.topLeft());
        }
    }
    // WS_VISIBLE is removed so that the controls are created and WM_INITDIALOG runs before
    // anything is shown. The template's visibility is applied at the end.
    const DWORD style = dialogTemplate->style & ~WS_VISIBLE;
    HWND dialog =
        CreateWindowExW(dialogTemplate->exStyle, ui::kDialogClass, dialogTemplate->caption, style, rect.x(),
                        rect.y(), rect.width(), rect.height(), owner, nullptr, instance, nullptr);
    ui::WindowPart* part = ui::PartOf(dialog);
    if (part == nullptr) {
        return nullptr;
    }
    part->dialog = std::move(state);
    const ui::DialogState& dialogState = *part->dialog;
    part->widget->setFont(dialogState.font);

    for (std::size_t i = 0; i < dialogTemplate->itemCount; ++i) {
        const DialogItemTemplate& item = dialogTemplate->items[i];
        const QRect at = ui::PixelRect(dialogState, item.x, item.y, item.cx, item.cy);
        // Each control is made a visible child of the dialog. The item's id is passed in the menu
        // argument, which is how GetDlgItem finds it later.
        HWND control =
            CreateWindowExW(item.exStyle, item.className, item.text, WS_CHILD | WS_VISIBLE | item.style,
                            at.x(), at.y(), at.width(), at.height(), dialog,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
        // If any control fails, the dialog and the controls already made are destroyed, and the
        // caller gets null.
        if (control == nullptr) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (ui::WindowPart* controlPart = ui::PartOf(control); controlPart->control) {
            controlPart->control->ApplyFont(dialogState.font);
            // The font changes a combo box's closed height.
            controlPart->widget->resize(at.width(), controlPart->control->FittedHeight(at.height()));
        }
    }

    HWND first = ui::FirstFocusable(dialog);
    // The procedure may call DestroyWindow or EndDialog while handling WM_INITDIALOG, so the
    // dialog is checked again. A nonzero answer puts the focus on the first focusable control, if
    // that control still exists.
    const LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    if (focus != 0 && first != nullptr && IsWindow(first)) {
        SetFocus(first);
    }
    if ((dialogTemplate->style & WS_VISIBLE) != 0) {
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param) {
    HWND dialog = CreateDialogIndirectParamW(instance, dialogTemplate, owner, procedure, param);
    ui::WindowPart* part = ui::PartOf(dialog);
    if (part == nullptr) {
        return -1;
    }
    // The owner is disabled for the modal run only if it was enabled to begin with, and only in
    // that case is it enabled again afterwards.
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    // If EndDialog was already called during WM_INITDIALOG, no loop runs and the result stored
    // there is returned. Otherwise EndDialog exits the loop through modalLoop.
    if (!part->dialog->ended) {
        ShowWindow(dialog, SW_SHOW);
        if (ownerWasEnabled) {
            EnableWindow(owner, FALSE);
        }
        QEventLoop loop;
        part->dialog->modalLoop = &loop;
        ui::ThePump()->RunLoop(loop);
    }
    INT_PTR result = 0;
    // The procedure may have destroyed the dialog during the loop. In that case the result is 0.
    if (ui::WindowPart* still = ui::PartOf(dialog)) {
        still->dialog->modalLoop = nullptr;
        result = still->dialog->result;
    }
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    // The owner is activated again only if it is still a top-level window.
    if (owner != nullptr && IsWindow(owner) && ui::PartOf(owner) != nullptr &&
        !ui::PartOf(owner)->IsChild()) {
        SetActiveWindow(owner);
    }
    return result;
}

// Records the result and hides the dialog. A modeless dialog (one with no modal loop) is only
// hidden, not destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    ui::WindowPart* part = ui::PartOf(dialog);
    if (part == nullptr || !part->dialog) {
        return FALSE;
    }
    part->dialog->result = result;
    part->dialog->ended = true;
    ShowWindow(dialog, SW_HIDE);
    // Hiding can run other code, so the part is looked up again before the loop is exited.
    if (ui::WindowPart* still = ui::PartOf(dialog); still != nullptr && still->dialog->modalLoop) {
        still->dialog->modalLoop->exit(0);
    }
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count) {
    HWND item = GetDlgItem(dialog, id);
    // Even when there is no such item, the caller's buffer gets an empty string if it has room for
    // one.
    if (item == nullptr) {
        if (buffer != nullptr && count > 0) {
            buffer[0] = 0;
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, count));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SendMessageW(item, message, wParam, lParam) : 0;
}

// Uses the same arithmetic as PixelRect, applied to each edge. For example, with baseX 6, left 10
// and right 50 become 15 and 75.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    ui::WindowPart* part = ui::PartOf(dialog);
    if (part == nullptr || !part->dialog || rect == nullptr) {
        return FALSE;
    }
    const ui::DialogState& s = *part->dialog;
    *rect = RECT{rect->left * s.baseX / 4, rect->top * s.baseY / 8, rect->right * s.baseX / 4,
                 rect->bottom * s.baseY / 8};
    return TRUE;
}
