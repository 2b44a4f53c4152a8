// The device screen: a fixed-size widget holding the title bar (caption of the active window,
// clock, the OK of a full-screen dialog), the desktop layer where top-level windows live, the
// soft input panel and the menu-bar strip at the bottom. It also keeps which top-level window
// is active. UI thread only.
#pragma once

#include <QWidget>

#include "platform/ui.h"

namespace ui {

constexpr int kTitleBarHeight = 26;
constexpr int kMenuBarHeight = 26;
constexpr int kSipHeight = 80;

class TitleBar;
class SipPanel;

class Screen : public QWidget {
public:
    Screen(int width, int height, int scale);

    QWidget* Desktop() const { return desktop_; }
    QWidget* MenuStrip() const { return menuStrip_; }
    QRect WorkArea() const;

    HWND Active() const { return active_; }
    // Makes window the active top-level window (null: the topmost visible one).
    void Activate(HWND window);
    // A top-level window was hidden or is going: activate the next one.
    void Forget(HWND window);
    // Title bar and menu bar follow the active window.
    void Refresh();

    void SetSip(bool up);
    bool SipUp() const { return sipUp_; }

    QString Caption() const;
    bool HasOk() const;
    bool HasCancel() const;

    // Contents at device resolution, with any open pop-up drawn in its place.
    QImage Grab();

protected:
    // Closing the desktop window ends the program as the device's power-off would: WM_QUIT.
    void closeEvent(QCloseEvent* event) override;
    // Files dropped where no window takes them (on a dialog, the title bar) go to the top-level
    // window that takes files (WS_EX_ACCEPTFILES), if one does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Layout();
    QWidget* FocusWidget() const;
    void MoveFocusInto(HWND window);

    QWidget* desktop_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    QWidget* menuStrip_ = nullptr;
    SipPanel* sip_ = nullptr;
    HWND active_ = nullptr;
    bool sipUp_ = false;
};

// The screen made by Initialize, or null.
Screen* TheScreen();

// A key pressed and released as on a keyboard: to the open pop-up's focus, else the focused
// widget, else the active window (Input.cpp).
void SendKeyToFocus(int qtKey, const QString& text);

}  // namespace ui
