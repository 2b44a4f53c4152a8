// Message boxes. MessageBoxW shows a modal box and returns the button pressed. Every box goes
// through one service and its one presenter: the UI layer installs the one that shows boxes on
// screen, a headless host one that answers them its own way. Without a presenter the box is
// written to standard error and answered with its default button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace msgbox {

struct Box {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};

// The buttons of a box of this type, left to right.
std::vector<int> ButtonsOf(UINT type);
// The button Enter presses: the first, or the second with MB_DEFBUTTON2.
int DefaultButton(UINT type);
// The button Escape presses: Cancel where the box has one, No for Yes/No (the answer that
// changes nothing), else OK.
int EscapeButton(UINT type);

// Returns the button id the box is answered with.
using Handler = std::function<int(const Box&)>;

// Installs the presenter (null: none); returns the previous one.
Handler SetPresenter(Handler presenter);

}  // namespace msgbox
