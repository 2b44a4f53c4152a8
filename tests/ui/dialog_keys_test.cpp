// The dialog manager's keys for any dialog, and message boxes as a user meets them: modal for
// the whole screen, answered by keys, grown to fit their text.
#include <functional>
#include <string>
#include <vector>

#include "ScreenShot.h"
#include "UiFixture.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/menubar.h"

namespace {

constexpr int kCombo = 10;
constexpr int kEdit = 12;
constexpr int kDone = 13;
constexpr int kOther = 14;

const DialogItemTemplate kItems[] = {
    {WC_COMBOBOXW, nullptr, kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 0, 100, 60, 0},
    {WC_EDITW, u"", kEdit, ES_AUTOHSCROLL | WS_TABSTOP, 0, 20, 60, 12, 0},
    {WC_BUTTONW, u"Done", kDone, BS_PUSHBUTTON | WS_TABSTOP, 64, 20, 40, 14, 0},
    {WC_BUTTONW, u"Other", kOther, BS_PUSHBUTTON | WS_TABSTOP, 64, 40, 40, 14, 0},
};
const DialogTemplate kTemplate = {u"Keys", DS_CENTER,         0, 0, 120, 80, u"System", 8,
                                  kItems,  std::size(kItems), 0};
// A box with nothing to focus, as the about box is.
const DialogItemTemplate kStaticItems[] = {{WC_STATICW, u"Text", IDC_STATIC, SS_CENTER, 4, 4, 60, 8, 0}};
const DialogTemplate kStaticTemplate = {
    u"About", DS_CENTER, 0, 0, 80, 40, u"System", 8, kStaticItems, std::size(kStaticItems), 0};

// WM_COMMAND wParams each dialog received, by window.
std::vector<std::pair<HWND, WPARAM>> g_commands;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // An edit box's change notices are its own business, not a key turned into a command.
    if (message == WM_COMMAND && HIWORD(wParam) != EN_CHANGE) {
        g_commands.emplace_back(dialog, wParam);
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

HWND Open(const DialogTemplate& dialogTemplate, HWND owner = nullptr) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, owner, RecordingProc, 0);
    ShowWindow(dialog, SW_SHOW);
    ui::RunFor(0);
    return dialog;
}

class DialogKeys : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_commands.clear();
    }
};

TEST_F(DialogKeys, EnterAndEscapeBecomeTheDialogsCommands) {
    struct Case {
        const char* name;
        int focus;      // control holding the focus
        int defaultId;  // DM_SETDEFID, 0 for none
        bool disableDefault;
        const char* key;
        std::vector<WPARAM> sent;
    };
    const Case cases[] = {
        {"enter in an edit without a default button", kEdit, 0, false, "enter", {MAKEWPARAM(IDOK, 0)}},
        {"enter in an edit presses the default button",
         kEdit,
         kDone,
         false,
         "enter",
         {MAKEWPARAM(kDone, BN_CLICKED)}},
        {"enter on a push button presses that one",
         kOther,
         kDone,
         false,
         "enter",
         {MAKEWPARAM(kOther, BN_CLICKED)}},
        {"escape is cancel wherever the focus is", kCombo, kDone, false, "escape", {MAKEWPARAM(IDCANCEL, 0)}},
        {"a disabled default button is not pressed", kEdit, kDone, true, "enter", {}},
        {"other keys are the control's", kEdit, kDone, false, "a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_commands.clear();
        HWND dialog = Open(kTemplate);
        if (c.defaultId != 0) SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(c.defaultId), 0);
        if (c.disableDefault) EnableWindow(GetDlgItem(dialog, c.defaultId), FALSE);
        SetFocus(GetDlgItem(dialog, c.focus));
        ASSERT_TRUE(ui::PressKey(c.key));
        ui::RunFor(0);
        std::vector<WPARAM> sent;
        for (const auto& [window, wParam] : g_commands) {
            EXPECT_EQ(window, dialog);
            sent.push_back(wParam);
        }
        EXPECT_EQ(sent, c.sent);
        if (std::string(c.key) == "a") {
            WCHAR typed[8] = {};
            GetDlgItemTextW(dialog, kEdit, typed, 8);
            EXPECT_EQ(std::u16string(typed), u"a");
        }
        DestroyWindow(dialog);
    }
}

// Enter in a focused list view is offered to the list's parent first (NM_RETURN); a parent that
// takes it keeps it from the default button, one that does not leaves Enter the dialog's.
bool g_takeReturn = false;
int g_returns = 0;

INT_PTR ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_RETURN) {
        ++g_returns;
        if (!g_takeReturn) return FALSE;
        SetWindowLongW(dialog, DWL_MSGRESULT, TRUE);
        return TRUE;
    }
    return RecordingProc(dialog, message, wParam, lParam);
}

TEST_F(DialogKeys, EnterInAListIsOfferedToItsParentFirst) {
    constexpr int kList = 15;
    const DialogItemTemplate items[] = {
        {WC_LISTVIEWW, nullptr, kList, LVS_REPORT | WS_TABSTOP, 0, 0, 100, 40, 0},
        {WC_BUTTONW, u"Done", kDone, BS_DEFPUSHBUTTON | WS_TABSTOP, 64, 50, 40, 14, 0},
    };
    const DialogTemplate withList = {u"List", DS_CENTER,        0, 0, 120, 80, u"System", 8,
                                     items,   std::size(items), 0};
    for (const bool take : {true, false}) {
        SCOPED_TRACE(take ? "taken" : "left to the dialog");
        g_takeReturn = take;
        g_returns = 0;
        g_commands.clear();
        HWND dialog = CreateDialogIndirectParamW(nullptr, &withList, nullptr, ListProc, 0);
        ShowWindow(dialog, SW_SHOW);
        ui::RunFor(0);
        SetFocus(GetDlgItem(dialog, kList));
        ASSERT_TRUE(ui::PressKey("enter"));
        ui::RunFor(0);
        EXPECT_EQ(g_returns, 1);
        EXPECT_EQ(g_commands.size(), take ? 0u : 1u);
        if (!take && !g_commands.empty()) {
            EXPECT_EQ(g_commands[0].second, MAKEWPARAM(kDone, BN_CLICKED));
        }
        // Escape stays the dialog's.
        g_commands.clear();
        ASSERT_TRUE(ui::PressKey("escape"));
        ui::RunFor(0);
        EXPECT_EQ(g_returns, 1);
        ASSERT_EQ(g_commands.size(), 1u);
        EXPECT_EQ(g_commands[0].second, MAKEWPARAM(IDCANCEL, 0));
        DestroyWindow(dialog);
    }
}

TEST_F(DialogKeys, DefaultButtonComesFromItsStyleUnlessSet) {
    const DialogItemTemplate items[] = {
        {WC_BUTTONW, u"A", 21, BS_PUSHBUTTON, 0, 0, 40, 14, 0},
        {WC_BUTTONW, u"B", 22, BS_DEFPUSHBUTTON, 0, 20, 40, 14, 0},
    };
    const DialogTemplate withDefault = {u"D", 0, 0, 0, 60, 40, u"System", 8, items, std::size(items), 0};
    HWND dialog = Open(withDefault);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELPARAM(22, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, 21, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELPARAM(21, DC_HASDEFID));
    HWND plain = Open(kTemplate);
    EXPECT_EQ(SendMessageW(plain, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
}

TEST_F(DialogKeys, KeysGoToTheActiveDialogNotTheOneBehindIt) {
    // The manager has the focus in its combo box; a small modeless box opens over it. Escape
    // closes the box, not the manager, and Down does not change the manager's combo box.
    HWND manager = Open(kTemplate);
    SendDlgItemMessageW(manager, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
    SendDlgItemMessageW(manager, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
    SendDlgItemMessageW(manager, kCombo, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(manager, kCombo));
    HWND about = Open(kStaticTemplate, manager);
    ASSERT_EQ(GetActiveWindow(), about);
    ui::PressKey("down");
    ui::PressKey("escape");
    ui::RunFor(0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, about);
    EXPECT_EQ(g_commands[0].second, MAKEWPARAM(IDCANCEL, 0));
    EXPECT_EQ(SendDlgItemMessageW(manager, kCombo, CB_GETCURSEL, 0, 0), 0);
    // Once the box is gone the keys are the manager's again.
    DestroyWindow(about);
    ui::RunFor(0);
    ui::PressKey("enter");
    ui::RunFor(0);
    ASSERT_EQ(g_commands.size(), 2u);
    EXPECT_EQ(g_commands[1].first, manager);
}

TEST_F(DialogKeys, TitleBarCloseMarkSendsCancel) {
    HWND dialog = Open(kStaticTemplate);
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_CANCELBUTTON};
    ASSERT_TRUE(SHInitDialog(&init));
    EXPECT_TRUE(ui::TitleBarHasCancel());
    EXPECT_FALSE(ui::TitleBarHasOk());
    ui::Tap(GetSystemMetrics(SM_CXSCREEN) - 14, 13);
    ui::RunFor(0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].second, MAKEWPARAM(IDCANCEL, 0));
}

// Runs `during` once the box shows (from a timer inside its loop), then returns its answer.
int ShowBox(const char16_t* text, UINT type, std::function<void()> during) {
    static std::function<void()> g_during;
    g_during = std::move(during);
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        g_during();
    });
    return MessageBoxW(nullptr, text, u"Box", type);
}

using MessageBoxKeys = DialogKeys;

TEST_F(MessageBoxKeys, EnterSpaceAndEscapeAnswerTheBox) {
    ui::InstallMessageBoxPresenter();
    struct Case {
        UINT type;
        std::vector<const char*> keys;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, {"enter"}, IDOK},
        {MB_OK, {"escape"}, IDOK},
        {MB_OKCANCEL, {"space"}, IDOK},
        {MB_OKCANCEL, {"escape"}, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, {"enter"}, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, {"left", "space"}, IDYES},
        {MB_YESNO, {"escape"}, IDNO},
        {MB_YESNOCANCEL, {"right", "right", "enter"}, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.keys.back());
        const int answer = ShowBox(u"Question?", c.type, [&c] {
            for (const char* key : c.keys) ui::PressKey(key);
        });
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(MessageBoxKeys, NoKeyOrTapReachesAnyOtherWindowWhileABoxShows) {
    ui::InstallMessageBoxPresenter();
    HWND manager = Open(kTemplate);
    SHINITDLGINFO init{SHIDIM_FLAGS, manager, SHIDIF_DONEBUTTON};
    SHInitDialog(&init);
    for (const char16_t* item : {u"a", u"b", u"c"}) {
        SendDlgItemMessageW(manager, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessageW(manager, kCombo, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(manager, kCombo));
    RECT other;
    GetWindowRect(GetDlgItem(manager, kOther), &other);
    const int answer = ShowBox(u"The default playlist cannot be deleted.", MB_OK, [&] {
        ui::PressKey("down");
        ui::PressKey("text:xy");
        ui::Tap((other.left + other.right) / 2, (other.top + other.bottom) / 2);
        ui::Tap(GetSystemMetrics(SM_CXSCREEN) - 14, 13);  // the manager's title-bar OK
        ui::RunFor(10);
        ui::PressKey("enter");
    });
    ui::RunFor(10);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(SendDlgItemMessageW(manager, kCombo, CB_GETCURSEL, 0, 0), 0);
    // The focus is back where it was: the manager's combo box takes Down again.
    ui::PressKey("down");
    EXPECT_EQ(SendDlgItemMessageW(manager, kCombo, CB_GETCURSEL, 0, 0), 1);
}

// The box's white frame on the dimmed screen: its top (the caption's first row) and bottom,
// seen down the column just inside its left edge.
std::pair<int, int> BoxExtent() {
    const int x = 14;
    const testsupport::ScreenShot shot;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < shot.Height(); ++y) {
        const COLORREF p = shot.At(x, y);
        if (top < 0 && p == RGB(16, 52, 140)) top = y;
        if (top >= 0 && p == RGB(255, 255, 255)) bottom = y;
    }
    return {top, bottom};
}

TEST_F(MessageBoxKeys, BoxGrowsToItsWrappedTextAndScrollsOnlyPastTheScreen) {
    ui::InstallMessageBoxPresenter();
    auto measure = [](const char16_t* text) {
        std::pair<int, int> extent;
        ShowBox(text, MB_OK, [&extent] {
            ui::RunFor(0);
            extent = BoxExtent();
            ui::PressKey("enter");
        });
        return extent;
    };
    // The refusal of a bad playlist name wraps to five lines at this width: its box is at least
    // as tall as one with five short lines (when it was not, its first and last lines were cut).
    const auto refusal = measure(
        u"Error: A playlist name cannot contain \\ / : * ? \" < > | or control characters, cannot be "
        u"only dots or spaces, and must be shorter than 256 characters.");
    const auto five = measure(u"1\n2\n3\n4\n5");
    EXPECT_GE(refusal.second - refusal.first, five.second - five.first);
    // Words each too wide to share a line: the wrapped box is as tall as one with the same
    // lines broken by hand.
    const auto wrapped =
        measure(u"MMMMMMMMMMMMMMM MMMMMMMMMMMMMMM MMMMMMMMMMMMMMM MMMMMMMMMMMMMMM MMMMMMMMMMMMMMM");
    const auto broken =
        measure(u"MMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMM");
    const auto single = measure(u"MMMMMMMMMMMMMMM");
    ASSERT_GE(single.first, 0);
    EXPECT_GT(broken.second - broken.first, single.second - single.first + 40);
    EXPECT_NEAR(wrapped.second - wrapped.first, broken.second - broken.first, 2);
    // A text taller than the screen: the box fills the screen but no more.
    std::u16string tall;
    for (int i = 0; i < 60; ++i)
        tall += u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"\n";
    const auto huge = measure(tall.c_str());
    EXPECT_GE(huge.first, 0);
    EXPECT_LT(huge.second, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(huge.second - huge.first, GetSystemMetrics(SM_CYSCREEN) * 3 / 4);
}

}  // namespace

namespace {

// The centre of a key of the soft input panel: four rows of ten cells above the menu-bar strip.
POINT SipKey(int row, double column) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int bottom = ui::WorkArea().bottom;  // the strip starts here
    const int cellWidth = width / 10;
    const int cellHeight = 20;
    const int top = bottom - 4 * cellHeight;
    return POINT{static_cast<int>((column + 0.5) * cellWidth), top + row * cellHeight + cellHeight / 2};
}

void TapKey(int row, double column) {
    const POINT at = SipKey(row, column);
    ui::Tap(at.x, at.y);
    ui::RunFor(0);
}

using SoftInputPanel = DialogKeys;

TEST_F(SoftInputPanel, TapsTypeIntoTheFocusedEditAndEnterReachesTheDialog) {
    HWND dialog = Open(kTemplate);
    SetFocus(GetDlgItem(dialog, kEdit));
    SHSipPreference(dialog, SIP_UP);
    ui::RunFor(0);
    ASSERT_TRUE(ui::IsSipUp());
    // Its keys are labelled: dark ink in the middle of the "q" key.
    const testsupport::ScreenShot shot;
    const POINT q = SipKey(0, 0);
    int ink = 0;
    for (int y = q.y - 5; y <= q.y + 5; ++y) {
        for (int x = q.x - 5; x <= q.x + 5; ++x) ink += GetRValue(shot.At(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 3);

    TapKey(2, 0);    // shift: the next letter is a capital
    TapKey(0, 3);    // r
    TapKey(0, 8);    // o
    TapKey(2, 3);    // c
    TapKey(1, 7);    // k
    TapKey(3, 4);    // space
    TapKey(3, 0.5);  // 123
    TapKey(0, 1);    // 2
    TapKey(0, 0);    // 1
    TapKey(1, 9);    // backspace
    TapKey(3, 0.5);  // abc
    TapKey(1, 0);    // a
    WCHAR typed[32] = {};
    GetDlgItemTextW(dialog, kEdit, typed, 32);
    EXPECT_EQ(std::u16string(typed), u"Rock 2a");
    // The edit keeps the focus; Enter on the panel goes through the dialog manager.
    TapKey(3, 8.5);
    ui::RunFor(0);
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.back().second, MAKEWPARAM(IDOK, 0));
    // The menu-bar strip below the panel still shows.
    EXPECT_EQ(ui::ScreenPixel(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2),
              RGB(0xD6, 0xD3, 0xCE));
    SHSipPreference(dialog, SIP_DOWN);
}

}  // namespace
