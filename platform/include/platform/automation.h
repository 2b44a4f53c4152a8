// Driving dialogs by control id instead of screen coordinates, for the host's scripts and for
// tests: what a user's tap on a control, a menu item or a list row would send, and a plain-text
// listing of the open dialogs. UI thread only.
#pragma once

#include <string>

namespace ui::automation {

// The active top-level window (the one whose menu bar shows) receives WM_COMMAND id: with
// BN_CLICKED and the control as from a control of that id when it has one, else as from a menu
// item (code 0, no control). Posted, as the device's buttons do. Refused (false, with the
// reason) without an active window, and for an id that nothing the user can reach carries: no
// visible control, no button or menu entry of the window's menu bar, nor the title bar's OK
// (IDOK) or close mark (IDCANCEL); also for a disabled control.
bool Command(int id, std::string& error);
// Selects the entry whose text is `text` (UTF-8, compared exactly) in combo box or list view id
// of the active dialog (else of the topmost open dialog that has such a control) and sends the
// notification a tap sends: CBN_SELCHANGE, or NM_CLICK with the row.
bool Pick(int id, const std::string& text, std::string& error);
// Taps row `row` (from 0) of list view id: selects it, then NM_CLICK.
bool PickRow(int id, int row, std::string& error);
// Sets the text of edit box id.
bool Type(int id, const std::string& text, std::string& error);
// Every visible dialog, topmost first: a line `dialog "CAPTION"` (with ` active` for the active
// one), then one line per control: its id, kind (button, static, edit, combobox, listview or
// the class name) and texts. Combo box: `sel="..." items="a","b"`; list view:
// `sel=N columns="Song","Path" rows="a"|"b";"c"|"d"`; others: `"text"`. UTF-8, one line each.
std::string DescribeDialogs();

}  // namespace ui::automation
