// A home-screen item of the tests' own that uses every part of the host protocol, so that host
// tests can drive it headless and read the result from screenshots and standard error.
//
// The item is 40 pixels high, 60 after a tap on its left block. What it shows (item coordinates):
//   (4,4)-(36,36)   red; green once tapped (a press and a release on it)
//   (44,4)-(52,12)  yellow once its timer has ticked three times
//   (56,4)-(64,12)  magenta once all messages posted by its worker thread arrived in order
//   (68,4)-(76,12)  cyan while it holds the keyboard selection
// The action (Enter on the selected item) and each navigation key it is offered are reported by
// message boxes ("Action 13", "Navigation 38"); it uses no key itself.
//   x >= 200        the host's watermark, painted through TODAYM_DRAWWATERMARK
// A tap at x in 100..140 opens a full-screen dialog with a combo box, a list view, an edit box,
// a push button and a static text at fixed pixel places (work area coordinates: combo (4,4)
// 120x24, list (4,32) 200x90 without header, edit (4,130) 120x24, button (130,130) 60x24,
// static (4,160)), and a menu bar "Menu | Fill [cross]"; their actions are reported by
// message boxes (caption "Test Item").
#include <atomic>
#include <string>
#include <thread>

#include "platform/dialogs.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/today.h"

namespace {

// The worker posts use this private message number; ItemProc counts them and checks that each one
// carries the index it expects next.
constexpr UINT kWorkerMessage = WM_APP + 5;
// The magenta marker appears only once exactly this many posts have arrived in order.
constexpr int kWorkerPosts = 2000;
// These control ids are also the ids that the test scripts name in their pick, type and command
// lines.
constexpr int kCombo = 1001;
constexpr int kList = 1002;
constexpr int kEdit = 1003;
constexpr int kButton = 1004;
constexpr int kStatic = 1005;
// kImageCommand, kMenuItemCommand and kSubItemCommand are reported as "Command <id>"; kFillCommand
// selects every list row instead.
constexpr UINT kFillCommand = 200;
constexpr UINT kImageCommand = 201;
constexpr UINT kMenuItemCommand = 202;
constexpr UINT kSubItemCommand = 203;

// Global state of the one item window, shared by the window procedure, the timer callback, the
// dialog procedure and the painting; the worker thread reads none of it and only posts messages.
struct ItemState {
    HWND window = nullptr;
    HWND dialog = nullptr;
    bool tapped = false;
    // Set by a completed tap and cleared by the next refresh query that finds a height already
    // set, which then answers with the new height.
    bool heightChanged = false;
    // True between a press on the left block and its release, so a release counts as a tap only
    // after a press there.
    bool pressed = false;
    int ticks = 0;
    int received = 0;
    bool inOrder = true;
    bool selected = false;
    std::thread worker;
    // Image strip for the menu bar's image button, made at initialisation and deleted on
    // WM_DESTROY.
    HBITMAP strip = nullptr;
} g_item;

// Creates and deletes a brush on each call; the rectangle excludes its right and bottom edges, as
// FillRect does.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    RECT rect{l, t, r, b};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Message boxes are how the item reports events; the tests look for these texts in the host's
// standard error.
void Report(HWND owner, const std::u16string& text) { MessageBoxW(owner, text.c_str(), u"Test Item", MB_OK); }

// ---- Dialog ---------------------------------------------------------------------------------
const DialogItemTemplate kDialogItems[] = {
    {WC_COMBOBOXW, nullptr, kCombo, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 0, 20, 100, 60, 0},
    {WC_LISTVIEWW, nullptr, kList, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 0, 36,
     130, 60, 0},
    {WC_EDITW, u"", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 100, 80, 12, 0},
    {WC_BUTTONW, u"&Go", kButton, BS_PUSHBUTTON | WS_TABSTOP, 84, 100, 40, 14, 0},
    {WC_STATICW, u"none", kStatic, SS_LEFT, 0, 118, 120, 10, 0},
};
// The template's sizes are in dialog units, which depend on the font, so WM_INITDIALOG afterwards
// moves every control to fixed pixels.
const DialogTemplate kDialog = {u"Item Dialog",          WS_POPUP, 0, 0, 140, 150, u"System", 8, kDialogItems,
                                std::size(kDialogItems), 0};

const MenuItemTemplate kSubItems[] = {{u"Deep", kSubItemCommand, nullptr, 0}};
// The null entry is a separator; More opens a sub-menu that holds Deep.
const MenuItemTemplate kMenuItems[] = {
    {u"First", kMenuItemCommand, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {u"More", 0, kSubItems, std::size(kSubItems)},
};
const MenuTemplate kMenu = {kMenuItems, std::size(kMenuItems)};
// The first button opens kMenu; the last one shows image 1 of the strip, the cross, with no text.
const MenuBarButtonTemplate kButtons[] = {
    {I_IMAGENONE, 0, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, u"Menu", &kMenu},
    {I_IMAGENONE, 0, TBSTYLE_SEP, nullptr, nullptr},
    {I_IMAGENONE, kFillCommand, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, u"Fill", nullptr},
    {1, kImageCommand, TBSTYLE_BUTTON, nullptr, nullptr},
};
const MenuBarTemplate kMenuBar = {kButtons, std::size(kButtons)};

HBITMAP MakeStrip() {
    // Two 16 x 16 images: a black square, then a black cross, on white (transparent).
    std::uint32_t pixels[16 * 32];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The square fills x and y 4..11 of the first image; the cross is both diagonals of
            // the second, e.g. (16,0) and (31,0) in the top row.
            const bool square = x < 16 && x > 3 && x < 12 && y > 3 && y < 12;
            const bool cross = x >= 16 && ((x - 16) == y || (x - 16) == 15 - y);
            pixels[y * 32 + x] = square || cross ? 0x000000u : 0xFFFFFFu;
        }
    }
    // One row of 32 pixels spans both images side by side, which is why the menu bar is given
    // cBmpImages = 2.
    return CreateBitmap(32, 16, 1, 32, pixels);
}

// Clears each control before adding, so every call leaves exactly three entries in each.
void FillDialog(HWND dialog) {
    SendDlgItemMessageW(dialog, kCombo, CB_RESETCONTENT, 0, 0);
    // The strings are added unsorted; CBS_SORT makes the combo list them as Apple, banana, pear,
    // the order the dialogs listing shows.
    for (const char16_t* s : {u"pear", u"Apple", u"banana"}) {
        SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    HWND list = GetDlgItem(dialog, kList);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < 3; ++i) {
        std::u16string label = u"Row " + text::FormatInt(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = label.data();
        // Row i carries param 100 + i, which a click reports, e.g. "Row 2 param 102".
        item.lParam = 100 + i;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        std::u16string second = u"Second " + text::FormatInt(i);
        // The same struct, now addressing sub-item 1, sets the second column's text of row i.
        item.iSubItem = 1;
        item.pszText = second.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

// Handles the modeless dialog opened from the item: it builds the menu bar and lays out the
// controls on WM_INITDIALOG, then turns each control's action into a message box.
INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // Full screen with a Done button in the title bar; that button arrives as IDOK in
            // WM_COMMAND.
            SHINITDLGINFO init{SHIDIM_FLAGS, dialog,
                               SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
            SHInitDialog(&init);
            SHMENUBARINFO bar{};
            bar.cbSize = sizeof bar;
            bar.hwndParent = dialog;
            bar.menuBar = &kMenuBar;
            bar.bitmap = g_item.strip;
            bar.cBmpImages = 2;
            if (!SHCreateMenuBar(&bar)) {
                return FALSE;
            }
            HWND list = GetDlgItem(dialog, kList);
            // The mint background is the colour the tests look for to recognise the list in
            // screenshots.
            SendMessageW(list, LVM_SETBKCOLOR, 0, RGB(187, 245, 218));
            SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, RGB(187, 245, 218));
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.cx = 100;
            column.pszText = const_cast<LPWSTR>(u"First");
            SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            column.pszText = const_cast<LPWSTR>(u"Second");
            SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
            FillDialog(dialog);
            // Fixed pixel places, so that the tests can tap them whatever the font.
            MoveWindow(GetDlgItem(dialog, kCombo), 4, 4, 120, 24, FALSE);
            MoveWindow(list, 4, 32, 200, 90, FALSE);
            MoveWindow(GetDlgItem(dialog, kEdit), 4, 130, 120, 24, FALSE);
            MoveWindow(GetDlgItem(dialog, kButton), 130, 130, 60, 24, FALSE);
            MoveWindow(GetDlgItem(dialog, kStatic), 4, 160, 200, 20, FALSE);
            // Index -1 searches from the first entry, and the prefix BAN matches banana regardless
            // of case, so the dialog opens with banana chosen.
            SendDlgItemMessageW(dialog, kCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(u"BAN"));
            return TRUE;
        }
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            if (id == IDOK) {
                EndDialog(dialog, IDOK);
                // Being modeless, the dialog is destroyed explicitly; clearing g_item.dialog lets
                // the next press at x 100..140 open a new one.
                DestroyWindow(dialog);
                g_item.dialog = nullptr;
                return TRUE;
            }
            if (id == kCombo && code == CBN_SELCHANGE) {
                const LRESULT index = SendDlgItemMessageW(dialog, kCombo, CB_GETCURSEL, 0, 0);
                std::u16string chosen(
                    static_cast<std::size_t>(SendDlgItemMessageW(dialog, kCombo, CB_GETLBTEXTLEN, index, 0)),
                    u'\0');
                SendDlgItemMessageW(dialog, kCombo, CB_GETLBTEXT, index,
                                    reinterpret_cast<LPARAM>(chosen.data()));
                // The chosen text is shown in the static control as well as reported.
                SetDlgItemTextW(dialog, kStatic, chosen.c_str());
                Report(dialog, u"Chose " + chosen);
                return TRUE;
            }
            if (id == kButton && code == BN_CLICKED) {
                WCHAR typed[64];
                // Text longer than 63 characters is cut to fit the 64-unit buffer.
                GetDlgItemTextW(dialog, kEdit, typed, 64);
                // Typing ask makes the button ask a Yes/No question instead; the reported answer
                // is IDYES (6) or IDNO (7).
                if (std::u16string(typed) == u"ask") {
                    // A question whose safe answer is the default, as a delete confirmation is.
                    const int answer =
                        MessageBoxW(dialog, u"Delete it?", u"Test Item", MB_YESNO | MB_DEFBUTTON2);
                    Report(dialog, u"Answered " + text::FormatInt(answer));
                    return TRUE;
                }
                Report(dialog, u"Typed " + std::u16string(typed));
                return TRUE;
            }
            if (id == kFillCommand) {
                LVITEMW all{};
                all.state = LVIS_SELECTED;
                all.stateMask = LVIS_SELECTED;
                // Item index -1 applies the state to every row, so with three rows the report
                // reads "Selected 3".
                SendDlgItemMessageW(dialog, kList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(&all));
                Report(dialog, u"Selected " + text::FormatInt(SendDlgItemMessageW(
                                                  dialog, kList, LVM_GETSELECTEDCOUNT, 0, 0)));
                return TRUE;
            }
            if (id == kImageCommand || id == kMenuItemCommand || id == kSubItemCommand) {
                Report(dialog, u"Command " + text::FormatInt(id));
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // Only clicks on the list are reported; the row is the first selected one, searched
            // from the start.
            if (header->idFrom == static_cast<UINT_PTR>(kList) && header->code == NM_CLICK) {
                const LRESULT row = SendDlgItemMessageW(dialog, kList, LVM_GETNEXTITEM,
                                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
                LVITEMW item{};
                item.mask = LVIF_PARAM;
                item.iItem = static_cast<int>(row);
                SendDlgItemMessageW(dialog, kList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                Report(dialog, u"Row " + text::FormatInt(row) + u" param " + text::FormatInt(item.lParam));
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// ---- Item window ----------------------------------------------------------------------------
void TimerTick(HWND window, UINT, UINT_PTR id, DWORD) {
    // The timer stops after its third tick, about 120 ms at the 40 ms period, and only the yellow
    // marker's rectangle is repainted.
    if (++g_item.ticks == 3) {
        KillTimer(window, id);
        RECT marker{44, 4, 52, 12};
        InvalidateRect(window, &marker, FALSE);
    }
}

// Paints the red or green block and each marker whose condition holds; the background is left to
// WM_ERASEBKGND.
void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    Fill(dc, 4, 4, 36, 36, g_item.tapped ? RGB(0, 200, 0) : RGB(220, 0, 0));
    if (g_item.ticks >= 3) {
        Fill(dc, 44, 4, 52, 12, RGB(255, 255, 0));
    }
    if (g_item.received == kWorkerPosts && g_item.inOrder) {
        Fill(dc, 56, 4, 64, 12, RGB(255, 0, 255));
    }
    if (g_item.selected) {
        Fill(dc, 68, 4, 76, 12, RGB(0, 255, 255));
    }
    SetBkMode(dc, TRANSPARENT);
    // The text colour comes from the parent home screen, so the label uses that screen's text
    // colour.
    SetTextColor(dc,
                 static_cast<COLORREF>(SendMessageW(GetParent(window), TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0)));
    RECT textRect{44, 14, 190, 36};
    DrawTextW(dc, u"Test item", -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    EndPaint(window, &ps);
}

LRESULT ItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the button messages use x, the low word of lParam; the other messages ignore it.
    const int x = LOWORD(static_cast<std::uintptr_t>(lParam));
    switch (message) {
        case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
            auto* record = reinterpret_cast<TODAYLISTITEM*>(wParam);
            // A zero height means this is the first query: answer 40 and TRUE, meaning the height
            // changed.
            if (record->cyp == 0) {
                record->cyp = 40;
                return TRUE;
            }
            // After a tap, answer 60 once; every later query returns FALSE and keeps the current
            // height.
            if (g_item.heightChanged) {
                g_item.heightChanged = false;
                record->cyp = 60;
                return TRUE;
            }
            return FALSE;
        }
        case WM_ERASEBKGND: {
            // The watermark is painted over the whole client area, so anything Paint leaves
            // untouched shows the home screen's background.
            TODAYDRAWWATERMARKINFO info{reinterpret_cast<HDC>(wParam), {}, window};
            GetClientRect(window, &info.rc);
            SendMessageW(GetParent(window), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&info));
            return 1;
        }
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_LBUTTONDOWN:
            g_item.pressed = x < 40;
            // At most one dialog exists at a time; a press at x 100..140 while it is open does
            // nothing.
            if (x >= 100 && x <= 140 && g_item.dialog == nullptr) {
                g_item.dialog = CreateDialogIndirectParamW(nullptr, &kDialog, window, DialogProc, 0);
                ShowWindow(g_item.dialog, SW_SHOW);
            }
            return 0;
        case WM_LBUTTONUP:
            // A tap needs both the press and the release left of x 40 and counts only once; later
            // taps change nothing.
            if (g_item.pressed && x < 40 && !g_item.tapped) {
                g_item.tapped = true;
                g_item.heightChanged = true;
                Report(window, u"Tapped");
                InvalidateRect(window, nullptr, FALSE);
            }
            g_item.pressed = false;
            return 0;
        case WM_TODAYCUSTOM_RECEIVEDSELECTION:
        case WM_TODAYCUSTOM_LOSTSELECTION:
            g_item.selected = message == WM_TODAYCUSTOM_RECEIVEDSELECTION;
            InvalidateRect(window, nullptr, TRUE);  // erased: the marker goes with the selection
            return TRUE;
        case WM_TODAYCUSTOM_ACTION:
            Report(window, u"Action " + text::FormatInt(static_cast<int>(wParam)));
            return 0;
        case WM_TODAYCUSTOM_USERNAVIGATION:
            Report(window, u"Navigation " + text::FormatInt(static_cast<int>(wParam)));
            // FALSE tells the host the key was not used, so the host moves the selection itself.
            return FALSE;
        case kWorkerMessage:
            // Posts are numbered 0..1999, so each must carry the count received so far; a single
            // mismatch clears inOrder for good.
            g_item.inOrder = g_item.inOrder && static_cast<int>(wParam) == g_item.received;
            if (++g_item.received == kWorkerPosts) {
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        case WM_DESTROY:
            KillTimer(window, 1);
            if (g_item.worker.joinable()) {
                // Joins the worker, whose loop only posts and so ends on its own.
                g_item.worker.join();
            }
            if (g_item.strip != nullptr) {
                DeleteObject(g_item.strip);
                g_item.strip = nullptr;
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

// The entry point the host looks up by name. It creates the item window, the image strip, the
// timer and the worker thread, and returns the window, or null when the record is missing or
// disabled.
extern "C" __attribute__((visibility("default"))) HWND InitializeCustomItem(TODAYLISTITEM* item,
                                                                            HWND parent) {
    if (item == nullptr || !item->fEnabled) {
        return nullptr;
    }
    // Unregistering first lets a second initialisation in the same process register the class with
    // this procedure again.
    UnregisterClassW(u"TovrelTestItem", nullptr);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ItemProc;
    wc.lpszClassName = u"TovrelTestItem";
    RegisterClassW(&wc);
    // Created zero pixels high at screen width; the height comes from the refresh query.
    g_item.window = CreateWindowExW(0, u"TovrelTestItem", nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), 0, parent, nullptr, nullptr, nullptr);
    // The strip must exist before the dialog's WM_INITDIALOG hands it to the menu bar.
    g_item.strip = MakeStrip();
    // Timer id 1 at 40 ms is the same timer that WM_DESTROY kills by id.
    SetTimer(g_item.window, 1, 40, TimerTick);
    HWND target = g_item.window;
    // The thread captures the window handle by value and posts kWorkerPosts numbered messages to
    // it from outside the window's thread.
    g_item.worker = std::thread([target] {
        for (int i = 0; i < kWorkerPosts; ++i) {
            PostMessageW(target, kWorkerMessage, static_cast<WPARAM>(i), 0);
        }
    });
    return g_item.window;
}

#ifdef TOVREL_TEST_AUTOMATION_VERSION
// A variant built with the automation of another interface version: the host must refuse it.
extern "C" __attribute__((visibility("default"))) int TodayItemAutomationVersion() {
    // Returns the version fixed at build time, which the host compares with its own.
    return TOVREL_TEST_AUTOMATION_VERSION;
}
extern "C" __attribute__((visibility("default"))) BOOL TodayItemPress(HWND, const char*) { return FALSE; }
#endif
