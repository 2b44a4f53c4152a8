// The UI layer's part of a window (hung on the core's window object): class, styles, place in
// the window tree, the Qt widget that shows it, its backing surface and update region.
// UI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messages/Window.h"
#include "platform/dialogs.h"
#include "platform/ui.h"

namespace ui {

struct WindowClass;
class Control;
struct DialogState;

class WindowPart : public messages::WindowAttachment {
public:
    WindowPart();
    ~WindowPart() override;

    void BeforeDestroy(HWND window) override;
    void AfterDestroy(HWND window) override;

    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // top-level windows
    std::u16string text;
    LONG_PTR userData = 0;
    LONG_PTR dialogResult = 0;  // DWL_MSGRESULT
    LONG_PTR dialogUser = 0;    // DWL_USER
    HFONT font = nullptr;

    QPointer<QWidget> widget;
    // Custom windows draw here; the widget copies from it. Controls have none.
    QImage surface;
    QRegion invalid;
    bool erasePending = false;
    bool eraseUnanswered = false;  // WM_ERASEBKGND answered 0 in this paint pass
    QRect painting;                // what BeginPaint handed out, shown at EndPaint

    std::unique_ptr<Control> control;
    std::unique_ptr<DialogState> dialog;
    HWND menuBar = nullptr;         // the bar made by SHCreateMenuBar for this window
    std::vector<int> menuCommands;  // a menu bar's: the commands of its buttons and menu entries
    bool doneButton = false;        // the title bar shows OK for this window
    bool fullScreen = false;
    bool cancelButton = false;    // the title bar shows a close button sending IDCANCEL
    QPointer<QWidget> lastFocus;  // where the focus was when this top-level window lost activation

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    QSize Size() const;
    // Grows or shrinks the surface to the widget's size, keeping what was drawn.
    void FitSurface();
};

// The part of a live window of this thread, or null (invalid handle, or a message window).
WindowPart* PartOf(HWND window);
std::shared_ptr<messages::Window> ObjectOf(HWND window);
// Children of a window, or the top-level windows (parent null), in creation order.
std::vector<HWND> ChildrenOf(HWND parent);
std::vector<HWND> TopLevelWindows();
std::vector<HWND> OwnedWindows(HWND owner);

}  // namespace ui
