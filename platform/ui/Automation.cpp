// Scripted use of dialogs by control id: commands, picks in combo boxes and list views, typing
// into edit boxes, and the listing of open dialogs.
#include "platform/automation.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

#include "platform/msgbox.h"
#include "platform/text.h"
#include "ui/Control.h"
#include "ui/PopupMenu.h"
#include "ui/Screen.h"
#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace ui::automation {
namespace {

// Compares without regard to case, so the class names match whatever case they were registered in.
// Any other class is reported by its own name converted to UTF-8.
std::string KindOf(const WindowPart& part) {
    const std::u16string name = part.windowClass ? part.windowClass->name : std::u16string();
    if (text::CompareNoCase(name, WC_BUTTONW) == 0) return "button";
    if (text::CompareNoCase(name, WC_STATICW) == 0) return "static";
    if (text::CompareNoCase(name, WC_EDITW) == 0) return "edit";
    if (text::CompareNoCase(name, WC_COMBOBOXW) == 0) return "combobox";
    if (text::CompareNoCase(name, WC_LISTVIEWW) == 0) return "listview";
    return text::Utf16ToUtf8(name);
}

// Puts a backslash before each embedded double quote; backslashes themselves are left as they are.
std::string Quoted(const QString& s) {
    std::string out = "\"";
    for (char c : s.toStdString()) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Visible top-level dialogs, topmost first.
std::vector<HWND> OpenDialogs() {
    std::vector<HWND> dialogs;
    Screen* screen = TheScreen();
    if (screen == nullptr) return dialogs;
    const auto tops = TopLevelWindows();
    const QObjectList& stack = screen->Desktop()->children();
    // The desktop's children are walked in reverse so that the topmost comes first. Each child is
    // matched against the top-level handles, and only visible dialog parts are kept.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        for (HWND top : tops) {
            WindowPart* part = PartOf(top);
            if (part != nullptr && part->dialog && part->widget == *it && part->widget->isVisible()) {
                dialogs.push_back(top);
            }
        }
    }
    return dialogs;
}

// The control id of kind `kind` in the active window, else in the topmost dialog with one.
WindowPart* FindControl(int id, const std::string& kind, std::string& error) {
    // The active window is tried first, then each open dialog from the top. The active window can
    // appear twice, but the first match returns.
    std::vector<HWND> candidates;
    if (TheScreen() != nullptr && TheScreen()->Active() != nullptr)
        candidates.push_back(TheScreen()->Active());
    for (HWND dialog : OpenDialogs()) candidates.push_back(dialog);
    for (HWND window : candidates) {
        // A control with the right id but another kind is skipped, and the search goes on to the
        // next window.
        WindowPart* part = PartOf(GetDlgItem(window, id));
        if (part != nullptr && KindOf(*part) == kind) return part;
    }
    error = "no " + kind + " with id " + std::to_string(id) + " in an open dialog";
    return nullptr;
}

bool TapRow(WindowPart& list, int row) {
    // Returns false for a row outside 0 to count-1, or when the list refuses the new state.
    if (row < 0 || row >= static_cast<int>(SendMessageW(list.handle, LVM_GETITEMCOUNT, 0, 0))) return false;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 with state zero under this mask clears selection and focus from every row. This
    // leaves the wanted row as the only selected one.
    SendMessageW(list.handle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!SendMessageW(list.handle, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&state))) {
        return false;
    }
    // The parent then gets NM_CLICK for the row, as if the user had tapped it.
    NMITEMACTIVATE notice{};
    notice.hdr.code = NM_CLICK;
    notice.iItem = row;
    NotifyParent(list, notice.hdr);
    return true;
}

std::string DescribeControl(const WindowPart& part) {
    std::string line = std::to_string(part.id) + " " + KindOf(part);
    if (auto* combo = qobject_cast<QComboBox*>(part.widget.data())) {
        line += " sel=" + Quoted(combo->currentText()) + " items=";
        for (int i = 0; i < combo->count(); ++i) line += (i > 0 ? "," : "") + Quoted(combo->itemText(i));
    } else if (auto* tree = qobject_cast<QTreeView*>(part.widget.data())) {
        // Through the view's model, so that an owner-data list shows its rows too.
        const LRESULT selected =
            SendMessageW(part.handle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        // sel is the first selected row, or -1 when none is selected.
        line += " sel=" + std::to_string(selected) + " columns=";
        const QAbstractItemModel* rows = tree->model();
        const int columns = rows->columnCount();
        for (int c = 0; c < columns; ++c)
            line += (c > 0 ? "," : "") + Quoted(rows->headerData(c, Qt::Horizontal).toString());
        line += " rows=";
        for (int r = 0; r < rows->rowCount(); ++r) {
            line += r > 0 ? ";" : "";
            for (int c = 0; c < columns; ++c)
                line += (c > 0 ? "|" : "") + Quoted(rows->index(r, c).data().toString());
        }
    } else {
        // The extra unit makes room for the terminator that GetWindowTextW writes within the given
        // size.
        std::u16string textValue(static_cast<std::size_t>(GetWindowTextLengthW(part.handle)) + 1, u'\0');
        GetWindowTextW(part.handle, textValue.data(), static_cast<int>(textValue.size()));
        line += " " + Quoted(QString::fromUtf16(textValue.c_str()));
    }
    return line;
}

}  // namespace

// Posts rather than sends, so true only means the command was queued. The active window handles it
// later from its message loop.
bool Command(int id, std::string& error) {
    HWND target = TheScreen() != nullptr ? TheScreen()->Active() : nullptr;
    if (target == nullptr) {
        error = "no active window";
        return false;
    }
    // Only what the user could reach: a visible control, a button or menu entry of the
    // window's menu bar, or the title bar's OK or close mark.
    WindowPart* window = PartOf(target);
    HWND control = GetDlgItem(target, id);
    const WindowPart* bar = window != nullptr ? PartOf(window->menuBar) : nullptr;
    const bool onBar = bar != nullptr && std::find(bar->menuCommands.begin(), bar->menuCommands.end(), id) !=
                                             bar->menuCommands.end();
    const bool onTitle =
        window != nullptr && ((id == IDOK && window->doneButton) ||
                              (id == IDCANCEL && window->cancelButton && !window->doneButton));
    // A hidden control counts as absent, but the id can still succeed through the menu bar or the
    // title bar.
    if (control != nullptr && !IsWindowVisible(control)) control = nullptr;
    if (control == nullptr && !onBar && !onTitle) {
        error = "no control, menu-bar button or menu entry with id " + std::to_string(id) +
                " in the active window \"" + text::Utf16ToUtf8(window != nullptr ? window->text : u"") + "\"";
        return false;
    }
    // A disabled control is refused unless the same id is also a menu-bar command.
    if (control != nullptr && !IsWindowEnabled(control) && !onBar) {
        error = "control " + std::to_string(id) + " is disabled";
        return false;
    }
    // A menu item chosen closes the pop-up it was in.
    ClosePopupMenus();
    // A control click carries BN_CLICKED and the control's handle, while a menu or title command
    // carries code 0 and no handle.
    const WORD code = control != nullptr ? BN_CLICKED : 0;
    PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                 reinterpret_cast<LPARAM>(control));
    return true;
}

// Tries a combo box first, then a list view. The combo search's error is kept apart, because a
// failure reports both kinds.
bool Pick(int id, const std::string& wanted, std::string& error) {
    const std::u16string key = text::Utf8ToUtf16(wanted);
    std::string comboError;
    if (WindowPart* combo = FindControl(id, "combobox", comboError)) {
        const LRESULT index = SendMessageW(combo->handle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(key.c_str()));
        // The buffer is sized from CB_GETLBTEXTLEN. When index is CB_ERR the answer is negative
        // and is clamped to 0, giving a one-unit buffer that is never filled.
        std::u16string found(
            static_cast<std::size_t>(std::max<LRESULT>(
                0, SendMessageW(combo->handle, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0))) +
                1,
            u'\0');
        if (index != CB_ERR) {
            SendMessageW(combo->handle, CB_GETLBTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(found.data()));
        }
        // CB_FINDSTRINGEXACT ignores case; a pick names the entry exactly.
        if (index == CB_ERR || std::u16string(found.c_str()) != key) {
            error = "combo box " + std::to_string(id) + " has no entry \"" + wanted + "\"";
            return false;
        }
        SendMessageW(combo->handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL sent as a message notifies nobody, so CBN_SELCHANGE goes out here as it
        // would after a user's choice.
        NotifyCommand(*combo, CBN_SELCHANGE);
        return true;
    }
    WindowPart* list = FindControl(id, "listview", error);
    if (list == nullptr) {
        // This replaces the list view search's own error, so the message names both kinds that
        // were tried.
        error = "no combo box or list view with id " + std::to_string(id) + " in an open dialog";
        return false;
    }
    const int rows = static_cast<int>(SendMessageW(list->handle, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        WCHAR label[1024] = {};
        // A zeroed item asks for column 0; the first row whose label equals the key exactly is
        // tapped.
        LVITEMW item{};
        item.pszText = label;
        item.cchTextMax = static_cast<int>(std::size(label));
        SendMessageW(list->handle, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        if (std::u16string_view(label) == key) return TapRow(*list, row);
    }
    error = "list view " + std::to_string(id) + " has no row \"" + wanted + "\"";
    return false;
}

bool PickRow(int id, int row, std::string& error) {
    WindowPart* list = FindControl(id, "listview", error);
    if (list == nullptr) return false;
    if (!TapRow(*list, row)) {
        error = "list view " + std::to_string(id) + " has no row " + std::to_string(row);
        return false;
    }
    return true;
}

// Replaces the edit's whole text with SetWindowTextW and sends no notification of its own.
bool Type(int id, const std::string& value, std::string& error) {
    WindowPart* edit = FindControl(id, "edit", error);
    if (edit == nullptr) return false;
    const std::u16string textValue = text::Utf8ToUtf16(value);
    SetWindowTextW(edit->handle, textValue.c_str());
    return true;
}

std::string DescribeDialogs() {
    std::string out;
    HWND active = TheScreen() != nullptr ? TheScreen()->Active() : nullptr;
    for (HWND dialog : OpenDialogs()) {
        WindowPart* part = PartOf(dialog);
        // part is never null here, because OpenDialogs only returns windows that have a dialog
        // part.
        out += "dialog " + Quoted(QString::fromStdU16String(part->text)) +
               (dialog == active ? " active" : "") + "\n";
        // Each child with a part gets one indented line under its dialog.
        for (HWND child : ChildrenOf(dialog)) {
            if (WindowPart* control = PartOf(child)) out += "  " + DescribeControl(*control) + "\n";
        }
    }
    return out;
}

}  // namespace ui::automation
