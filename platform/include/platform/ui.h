// Windows on screen: window classes, windows with a procedure taking numbered messages,
// painting into a backing surface per window, invalidation, timers (see messages.h), cursors
// and the screen's metrics. Built on Qt Widgets; runs headless with Qt's offscreen platform.
//
// Threads: every window belongs to the UI thread that created it (the thread running Qt's event
// loop, where ui::Initialize was called). Every function here must be called on that thread,
// except PostMessageW/PostThreadMessageW/SendMessageW (messages.h), which work from any thread.
// Messages posted from other threads are dispatched in posting order by Qt's event loop, also
// inside nested modal loops (message boxes, modal dialogs).
//
// Coordinates are device pixels; a child window's position is relative to its parent's client
// area (the whole window: windows here have no non-client frame). A top-level window's position
// is relative to the screen's top-left corner.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/messages.h"

using ATOM = WORD;
using HMENU = struct PlatformMenu*;
using HCURSOR = struct PlatformCursor*;
using LONG_PTR = std::intptr_t;
using INT_PTR = std::intptr_t;

// ---- Messages (the device's numbering) ----------------------------------------------------
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
// Files dropped on a window with WS_EX_ACCEPTFILES, sent: wParam is a const DroppedFiles*,
// valid during the call only; lParam the point (client coordinates, MAKELPARAM).
constexpr UINT WM_DROPFILES = 0x0233;

// WM_ACTIVATE's low word.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;

// Mouse message wParam flag while the stylus is down.
constexpr WPARAM MK_LBUTTON = 0x0001;

// Virtual keys of the device's hardware buttons, as WM_KEYDOWN's wParam.
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
// A desktop's keyboard: the space bar and the media keys, when the desktop passes them on.
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr WPARAM VK_MEDIA_PREV_TRACK = 0xB1;
constexpr WPARAM VK_MEDIA_STOP = 0xB2;
constexpr WPARAM VK_MEDIA_PLAY_PAUSE = 0xB3;

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// ---- Window classes -----------------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// System colour indexes; a class brush of (index + 1) paints that colour.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
COLORREF GetSysColor(int index);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    void* hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, a system colour index + 1, or null (no erase)
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// Class names are matched without regard to case, per instance. Registering a name that is
// already registered for the instance fails (0, ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Fails while windows of the class exist, or when the class is unknown.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;

// ---- Windows ------------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
// The window takes files dropped on it (or on a child of it that does not): WM_DROPFILES.
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

struct CREATESTRUCTW {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Creates a window of a registered class (or of a control class: see controls.h) and sends
// WM_CREATE (lParam: CREATESTRUCTW*); a WM_CREATE answer of -1 destroys it again and returns
// null. For a child window, menu is its control id. A window without WS_CHILD is a top-level
// window of the device screen. Returns null on failure (unknown class: ERROR_CANNOT_FIND_WND_CLASS).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// The default handling: WM_ERASEBKGND fills with the class brush (1 if filled), WM_PAINT
// validates, WM_CLOSE destroys the window, WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the
// window text; everything else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window data. The ...Ptr forms carry pointers.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

HWND GetParent(HWND window);
// The window's direct child with a control id, or null.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);

BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int count);
int GetWindowTextLengthW(HWND window);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
BOOL ShowWindow(HWND window, int command);  // the previous visibility
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // whether it was disabled before
BOOL IsWindowEnabled(HWND window);

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline HWND const HWND_TOP = nullptr;
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Client rectangle: (0, 0, width, height). Window rectangle: in screen coordinates.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);

// Activation of top-level windows: the active one's caption is shown in the screen's title
// bar and its menu bar at the bottom. Activation sends WM_ACTIVATE (WA_ACTIVE / WA_INACTIVE).
HWND SetActiveWindow(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetActiveWindow();
HWND GetForegroundWindow();
HWND SetFocus(HWND window);
HWND GetFocus();

// ---- Painting -----------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Adds a rectangle (null: the whole client area) to the window's update region; with erase,
// the next paint sends WM_ERASEBKGND first. WM_PAINT is sent when the thread has no posted
// messages left, or at once by UpdateWindow.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT now if the update region is not empty.
BOOL UpdateWindow(HWND window);
// A device context over the window's backing surface, clipped to the update region's bounds,
// which is then validated. Sends WM_ERASEBKGND (wParam: the context) first when erasing was
// asked. The screen shows the painted part after EndPaint.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A device context over the whole backing surface; what is drawn shows after ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// ---- Cursors and metrics ------------------------------------------------------------------
inline LPCWSTR const IDC_ARROW = reinterpret_cast<LPCWSTR>(std::uintptr_t{32512});
inline LPCWSTR const IDC_WAIT = reinterpret_cast<LPCWSTR>(std::uintptr_t{32514});
// The system cursors (instance null) by id; null for anything else.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Sets the cursor shown over the screen (null hides it); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

// MAKEINTRESOURCE: a resource number passed where a name is expected.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

namespace ui {

// Screen set-up, once per process, on the thread that will run the UI, before any window is
// made: creates the QApplication if there is none, joins this thread's message queue to Qt's
// event loop, and creates the device screen (width x height device pixels) with its title bar,
// work area, soft input panel and menu-bar strip. Calling it again changes nothing.
// What a drop brought: absolute host paths of local files and folders, and the addresses of
// anything else (UTF-8), in the order the desktop gave them.
struct DroppedFiles {
    std::vector<std::string> locations;
};

struct ScreenOptions {
    int width = 240;
    int height = 320;
    // Shown at first at this many screen pixels per device pixel (a window on a desktop; a
    // resize then picks the largest whole factor that fits); screenshots stay at device
    // resolution. 0: the largest factor (1 to 4) at which the window fits the desktop's
    // available height.
    int scale = 1;
    // Title shown on the desktop window around the screen.
    const char* windowTitle = "Tovrel";
    // Shown in a window on the desktop's display (X11 or Wayland, as Qt finds it). Otherwise
    // Qt's offscreen platform, unless QT_QPA_PLATFORM names another. Takes effect only when
    // Initialize creates the QApplication.
    bool onScreen = false;
    // The desktop window's icon (an image file), and the name the desktop knows the program by
    // (its desktop entry's name without ".desktop"); null: none.
    const char* iconPath = nullptr;
    const char* desktopName = nullptr;
};
void Initialize(const ScreenOptions& options = {});
bool IsInitialized();

// Shows every message box (MessageBoxW) modally inside the device screen from now on. Without
// it, boxes are written to standard error and answered with their default button.
void InstallMessageBoxPresenter();

// Destroys every window of the UI thread (children first, each with WM_DESTROY). Call before
// leaving the program or at the end of a test.
void DestroyAllWindows();

// Runs Qt's event loop until `milliseconds` have passed (messages, timers, painting happen).
void RunFor(int milliseconds);
// Ends the innermost RunFor now (after the event being handled), for a caller that waits for
// something a message handler will report. Does nothing when no RunFor is running.
void EndRunFor();
// Runs until WM_QUIT arrives (PostQuitMessage) and returns its exit code.
int RunUntilQuit();
// Brings the desktop window around the screen to the front (shown, not minimised, active), as
// far as the desktop allows. Does nothing headless.
void RaiseScreen();

// The screen's contents at device resolution, as the user sees them (title bar, windows, menu
// bar), as a PNG file (a name ending in ".bmp" gives a BMP file); false before Initialize or
// when the file cannot be written.
bool SaveScreenshot(const char* pngPath);
// One screen pixel as COLORREF, or CLR_INVALID outside the screen.
COLORREF ScreenPixel(int x, int y);
// One pixel of a window's backing surface, or CLR_INVALID.
COLORREF WindowPixel(HWND window, int x, int y);

// Stylus and keys as the user gives them, in screen coordinates: the press goes to the
// window (or control) under the point and the move and release to the same one.
void StylusDown(int x, int y);
void StylusMove(int x, int y);
void StylusUp(int x, int y);
void Tap(int x, int y);
// Key names: up, down, left, right, enter, escape, tab, space, backspace, f1 (the left soft
// key, which opens the active window's menu), the media keys (media-play, media-next,
// media-prev, media-stop), a single character, or a word typed letter by letter ("text:Rock").
// Sent to the focused control, or to the active window.
bool PressKey(const char* name);
// Drops the locations (absolute paths or URLs) at a screen point, as a drag from a file manager
// ends there: the window under it, or the nearest parent that takes files, gets WM_DROPFILES.
// False when no window there takes them.
bool DropFiles(int x, int y, const std::vector<std::string>& locations);

// The screen's work area (between title bar and menu-bar strip), in screen coordinates.
RECT WorkArea();
// Whether the soft input panel is up.
bool IsSipUp();
// The title bar's text and whether it shows the OK button (IDOK) or the close mark (IDCANCEL).
std::u16string TitleBarCaption();
bool TitleBarHasOk();
bool TitleBarHasCancel();

}  // namespace ui
