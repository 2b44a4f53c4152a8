// Dialogs from templates and the controls they hold, driven by their messages and by taps.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/dialogs.h"
#include "platform/imagelist.h"
#include "platform/menubar.h"
#include "platform/text.h"

namespace {

// Control IDs that the tests pass to GetDlgItem and SendDlgItemMessageW; LoggingDialogProc also
// checks kButton to end the dialog.
constexpr int kCombo = 10;
constexpr int kList = 11;
constexpr int kEdit = 12;
constexpr int kButton = 13;
constexpr int kStatic = 14;

// Positions and sizes are in dialog units. The combo box and list view both sort, so where an item
// lands depends on its text, not on the index asked for. The edit starts with the five characters
// of "start", which the first test checks.
const DialogItemTemplate kItems[] = {
    {WC_COMBOBOXW, nullptr, kCombo, CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 100, 60, 0},
    {WC_LISTVIEWW, nullptr, kList, LVS_REPORT | LVS_SORTASCENDING | LVS_SHOWSELALWAYS, 0, 16, 120, 60, 0},
    {WC_EDITW, u"start", kEdit, ES_AUTOHSCROLL, 0, 80, 60, 12, 0},
    {WC_BUTTONW, u"&Done", kButton, BS_PUSHBUTTON, 64, 80, 40, 14, 0},
    {WC_STATICW, u"Label", kStatic, SS_CENTER, 0, 100, 100, 8, 0},
};
// A 120 x 120 dialog-unit frame with DS_CENTER. The first test maps this same size through
// MapDialogRect and expects the window to match it exactly.
const DialogTemplate kTemplate = {u"Test Dialog", DS_CENTER,         0, 0, 120, 120, u"System", 8,
                                  kItems,         std::size(kItems), 0};

// What LoggingDialogProc saw: each WM_COMMAND wParam, the item index of each list-view NM_CLICK,
// and whether WM_INITDIALOG found the controls already built.
struct DialogLog {
    std::vector<std::pair<UINT, WPARAM>> commands;
    std::vector<int> clicks;
    bool initialised = false;
};
// Shared by every dialog that uses LoggingDialogProc, including the modal dialog and its owner, so
// entries from both land in one ordered log. UiDialogs::SetUp resets it before each test.
DialogLog g_log;

INT_PTR LoggingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // True only if the controls exist before WM_INITDIALOG arrives and the creation
            // parameter reached it. Only the template test passes 77, so this is false in the
            // other tests.
            g_log.initialised = GetDlgItem(dialog, kCombo) != nullptr && lParam == 77;
            return TRUE;
        case WM_COMMAND:
            g_log.commands.emplace_back(message, wParam);
            // Ending here with 42 is what DialogBoxIndirectParamW returns in the modal test.
            // Commands from other IDs are logged but leave the dialog open.
            if (LOWORD(wParam) == kButton) {
                EndDialog(dialog, 42);
            }
            return TRUE;
        case WM_NOTIFY: {
            auto* notice = reinterpret_cast<NMITEMACTIVATE*>(lParam);
            if (notice->hdr.code == NM_CLICK) {
                g_log.clicks.push_back(notice->iItem);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Sends a combo-box message with the text pointer as lParam. Passing nullptr for messages that
// carry no text gives an lParam of 0.
LRESULT Combo(HWND dialog, UINT message, WPARAM wParam, const char16_t* text) {
    return SendDlgItemMessageW(dialog, kCombo, message, wParam, reinterpret_cast<LPARAM>(text));
}

// CB_GETLBTEXTLEN counts no terminator, so the string is exactly as long as the item. It then
// compares equal to a literal such as u"ambient.pl".
std::u16string ComboText(HWND dialog, int index) {
    std::u16string s(static_cast<std::size_t>(SendDlgItemMessageW(dialog, kCombo, CB_GETLBTEXTLEN, index, 0)),
                     u'\0');
    SendDlgItemMessageW(dialog, kCombo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(s.data()));
    return s;
}

// The row index 1000 is past any row count, but LVS_SORTASCENDING places the row by its text. The
// return value is the index where the row actually landed. Image 0 exercises the image-list path
// later.
int InsertRow(HWND list, const char16_t* text, LPARAM param) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = 1000;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = param;
    item.iImage = 0;
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// Clears g_log before each test so commands and clicks from one test cannot satisfy the checks of
// the next.
class UiDialogs : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_log = DialogLog{};
    }
};

TEST_F(UiDialogs, TemplateBuildsControlsInDialogUnitsCentredWithCaption) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, LoggingDialogProc, 77);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(g_log.initialised);
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(ui::TitleBarCaption(), u"Test Dialog");
    EXPECT_FALSE(ui::TitleBarHasOk());
    // MapDialogRect turns dialog units into pixels with the dialog's font. Because left and top
    // are 0, right and bottom are the pixel width and height.
    RECT units{0, 0, 120, 120};
    MapDialogRect(dialog, &units);
    RECT window;
    GetWindowRect(dialog, &window);
    EXPECT_EQ(window.right - window.left, units.right);
    EXPECT_EQ(window.bottom - window.top, units.bottom);
    // Centred in the work area.
    const RECT work = ui::WorkArea();
    // A tolerance of 1 absorbs the rounding from halving odd pixel sums.
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 1);
    // The list at dialog units (0, 16).
    RECT list;
    GetWindowRect(GetDlgItem(dialog, kList), &list);
    // Only the top is mapped; it is compared with the list's offset from the dialog's top edge.
    RECT at{0, 16, 0, 0};
    MapDialogRect(dialog, &at);
    EXPECT_EQ(list.top - window.top, at.top);

    WCHAR text[32];
    // The return value counts characters without the terminator: 5 for "start".
    EXPECT_EQ(GetDlgItemTextW(dialog, kEdit, text, 32), 5u);
    EXPECT_EQ(std::u16string(text), u"start");
    SetDlgItemTextW(dialog, kEdit, u"Rock");
    // A buffer of 3 holds two characters plus the terminator, so "Rock" reads back as "Ro".
    GetDlgItemTextW(dialog, kEdit, text, 3);  // truncated, terminated
    EXPECT_EQ(std::u16string(text), u"Ro");
    DestroyWindow(dialog);
}

TEST_F(UiDialogs, ComboBoxSortsFindsPrefixesWithoutCaseAndNotifiesOnlyTheUser) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, LoggingDialogProc, 0);
    // The duplicate "rock.pl" is kept (the count is 4). Sorting ignores case, giving ambient.pl,
    // Default.pl, rock.pl, rock.pl at indexes 0 to 3.
    for (const char16_t* s : {u"rock.pl", u"Default.pl", u"ambient.pl", u"rock.pl"}) {
        Combo(dialog, CB_ADDSTRING, 0, s);
    }
    EXPECT_EQ(Combo(dialog, CB_GETCOUNT, 0, nullptr), 4);
    EXPECT_EQ(ComboText(dialog, 0), u"ambient.pl");
    EXPECT_EQ(ComboText(dialog, 1), u"Default.pl");
    EXPECT_EQ(Combo(dialog, CB_GETCURSEL, 0, nullptr), CB_ERR);

    struct Case {
        WPARAM start;
        const char16_t* prefix;
        LRESULT found;
    } cases[] = {
        {static_cast<WPARAM>(-1), u"DEF", 1},
        {static_cast<WPARAM>(-1), u"rock", 2},
        {2, u"rock", 3},
        {3, u"rock", 2},  // wraps
        {static_cast<WPARAM>(-1), u"zzz", CB_ERR},
        {static_cast<WPARAM>(-1), u"", 0},
    };
    // A start of -1 searches from the top. A start of n begins after item n, and a search from 3
    // wraps to 2. Matching is by prefix without case ("DEF" finds Default.pl at 1), and the empty
    // prefix matches item 0.
    for (const Case& c : cases) {
        EXPECT_EQ(Combo(dialog, CB_FINDSTRING, c.start, c.prefix), c.found) << text::Utf16ToUtf8(c.prefix);
    }
    EXPECT_EQ(Combo(dialog, CB_SELECTSTRING, static_cast<WPARAM>(-1), u"default"), 1);
    EXPECT_EQ(Combo(dialog, CB_GETCURSEL, 0, nullptr), 1);
    // A failed CB_SELECTSTRING leaves the earlier selection at index 1 rather than clearing it.
    EXPECT_EQ(Combo(dialog, CB_SELECTSTRING, static_cast<WPARAM>(-1), u"none"), CB_ERR);
    EXPECT_EQ(Combo(dialog, CB_GETCURSEL, 0, nullptr), 1);  // kept
    // Index 9 is past the four items, so CB_SETCURSEL reports CB_ERR.
    EXPECT_EQ(Combo(dialog, CB_SETCURSEL, 9, nullptr), CB_ERR);
    EXPECT_EQ(Combo(dialog, CB_SETCURSEL, 0, nullptr), 0);
    EXPECT_TRUE(g_log.commands.empty());  // nothing above was the user's doing
    // CB_RESETCONTENT clears both the items and the selection.
    Combo(dialog, CB_RESETCONTENT, 0, nullptr);
    EXPECT_EQ(Combo(dialog, CB_GETCOUNT, 0, nullptr), 0);
    EXPECT_EQ(Combo(dialog, CB_GETCURSEL, 0, nullptr), CB_ERR);
    DestroyWindow(dialog);
}

TEST_F(UiDialogs, ListViewKeepsItemsSelectionAndDataAndReportsTaps) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, LoggingDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    HWND list = GetDlgItem(dialog, kList);
    // The fields in order are mask, format, width, text, text capacity and subitem. Each insert
    // returns the column index it took.
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 80, const_cast<LPWSTR>(u"Song"), 0, 0};
    EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    column.pszText = const_cast<LPWSTR>(u"Path");
    EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
    // Sorted ascending without regard to case, whatever index was asked for.
    EXPECT_EQ(InsertRow(list, u"pear", 1), 0);
    // "Apple" sorts before "pear", so both report 0. "banana" then goes between them, leaving
    // Apple(2), banana(3), pear(1) as rows 0 to 2.
    EXPECT_EQ(InsertRow(list, u"Apple", 2), 0);
    EXPECT_EQ(InsertRow(list, u"banana", 3), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);

    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(u"\\b.mp3");
    // Row 1 is banana. This sets its second column, the "Path" column.
    SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub));
    WCHAR buffer[16];
    LVITEMW get{};
    get.iSubItem = 1;
    get.pszText = buffer;
    get.cchTextMax = 16;
    SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(std::u16string(buffer), u"\\b.mp3");
    LVITEMW param{};
    param.mask = LVIF_PARAM | LVIF_TEXT;
    // Row 2 is pear, inserted with lParam 1.
    param.iItem = 2;
    param.pszText = buffer;
    param.cchTextMax = 16;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&param));
    EXPECT_EQ(param.lParam, 1);
    EXPECT_EQ(std::u16string(buffer), u"pear");

    // Selection: all (-1), then one; the next selected item after a start.
    LVITEMW state{};
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    // A wParam of -1 applies the state to every row.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    // The search starts after item 0, so the first selected item it finds is 1.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 0, LVNI_SELECTED), 1);
    state.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    // LVM_GETITEMSTATE returns only the bits in the mask passed as lParam.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    // Selecting rows by message raises no NM_CLICK.
    EXPECT_TRUE(g_log.clicks.empty());

    // A stale image list draws nothing and breaks nothing.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 3, 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // The list keeps the handle after the image list is destroyed. The insert below uses image 0
    // through that stale handle. "cherry" sorts between banana and pear, so it lands at 2.
    ImageList_Destroy(images);
    EXPECT_EQ(InsertRow(list, u"cherry", 4), 2);

    // A tap on the first row selects it alone and reports NM_CLICK with its index.
    RECT at;
    GetWindowRect(list, &at);
    // The tap is 20 pixels in and 30 down from the list's top-left corner. The checks accept any
    // reported index, as long as it is then the only selected row (row 2 was selected before the
    // tap).
    ui::Tap(at.left + 20, at.top + 30);
    ui::RunFor(20);
    ASSERT_FALSE(g_log.clicks.empty());
    const int tapped = g_log.clicks.back();
    EXPECT_GE(tapped, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), tapped);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    DestroyWindow(dialog);
}

TEST_F(UiDialogs, SingleSelectionListKeepsOneSelectedItemWhenSelectedByMessage) {
    const DialogItemTemplate items[] = {
        {WC_LISTVIEWW, nullptr, kList, LVS_REPORT | LVS_SINGLESEL, 0, 0, 100, 60, 0},
    };
    const DialogTemplate single = {u"Single", 0, 0, 0, 100, 60, u"System", 8, items, std::size(items), 0};
    HWND dialog = CreateDialogIndirectParamW(nullptr, &single, nullptr, LoggingDialogProc, 0);
    HWND list = GetDlgItem(dialog, kList);
    for (int i = 0; i < 3; ++i) {
        InsertRow(list, u"row", i);
    }
    LVITEMW state{};
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    // With LVS_SINGLESEL, selecting row 2 after row 0 drops row 0, leaving a count of 1.
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    DestroyWindow(dialog);
}

TEST_F(UiDialogs, ModalDialogRunsUntilEndDialogWhilePostsArrive) {
    HWND owner = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, LoggingDialogProc, 0);
    ShowWindow(owner, SW_SHOW);
    // While the modal dialog runs, a timer taps its button; a posted command reaches the owner.
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(500, 0), 0);
    // Fires from inside the modal loop: the active window is the modal dialog, and its owner has
    // been disabled.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND modal = GetActiveWindow();
        EXPECT_FALSE(IsWindowEnabled(GetParent(modal)));
        SendDlgItemMessageW(modal, kButton, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Done"));
        RECT button;
        GetWindowRect(GetDlgItem(modal, kButton), &button);
        ui::Tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    });
    // Blocks in the dialog's own loop until LoggingDialogProc calls EndDialog with 42 on the
    // button's BN_CLICKED. The owner is then re-enabled and made active again.
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, &kTemplate, owner, LoggingDialogProc, 0);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // Both dialogs share LoggingDialogProc, so entry 0 is the owner's posted 500 and entry 1 is
    // the modal's button click.
    ASSERT_GE(g_log.commands.size(), 2u);
    EXPECT_EQ(LOWORD(g_log.commands[0].second), 500);  // the post, delivered inside the modal loop
    EXPECT_EQ(LOWORD(g_log.commands[1].second), kButton);
    EXPECT_EQ(HIWORD(g_log.commands[1].second), BN_CLICKED);
    DestroyWindow(owner);
}

TEST_F(UiDialogs, FullScreenDialogWithDoneButtonAndSoftInputPanel) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, LoggingDialogProc, 0);
    // The panel is raised first so the test can show that SHIDIF_SIPDOWN lowers it.
    SHSipPreference(dialog, SIP_UP);
    EXPECT_TRUE(ui::IsSipUp());
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    ASSERT_TRUE(SHInitDialog(&init));
    EXPECT_FALSE(ui::IsSipUp());
    ShowWindow(dialog, SW_SHOW);
    RECT window;
    GetWindowRect(dialog, &window);
    const RECT work = ui::WorkArea();
    // Full screen means the work area's height and the whole screen's width.
    EXPECT_EQ(window.top, work.top);
    EXPECT_EQ(window.bottom, work.bottom);
    EXPECT_EQ(window.right - window.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(ui::TitleBarHasOk());
    // The title bar's OK sends command 1.
    ui::Tap(GetSystemMetrics(SM_CXSCREEN) - 14, 13);
    ui::RunFor(10);
    ASSERT_FALSE(g_log.commands.empty());
    EXPECT_EQ(g_log.commands.back().second, MAKEWPARAM(IDOK, 0));
    DestroyWindow(dialog);
    // The title-bar OK goes away with the dialog that asked for it.
    EXPECT_FALSE(ui::TitleBarHasOk());
}

}  // namespace
