// Start-up of the UI thread, running it, metrics, system colours and cursors.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/GfxInternal.h"
#include "platform/sync.h"
#include "ui/Control.h"
#include "ui/DialogManager.h"
#include "ui/MessagePump.h"
#include "ui/Painting.h"
#include "ui/Screen.h"
#include "ui/WindowPart.h"

namespace ui {

void RegisterDialogClass();
void RegisterMenuBarClass();

namespace {

bool g_initialized = false;
HCURSOR g_cursor = nullptr;
// The RunFor loops running on the UI thread, innermost last.
std::vector<QEventLoop*> g_runForLoops;

// The desktop window around the screen, when there is one.
QWidget* g_frame = nullptr;

enum CursorId : std::uintptr_t { kArrow = 1, kWait = 2 };

// Room for the desktop's window frame and title above the screen.
constexpr int kFrameAllowance = 48;

// The largest whole factor, at least 1, at which a screen of this size fits the room.
int FittingScale(QSize screen, QSize room) {
    if (screen.isEmpty()) {
        return 1;
    }
    return std::max(std::min(room.width() / screen.width(), room.height() / screen.height()), 1);
}

// The desktop window around the screen: the screen at device size in a scene, shown at the
// largest whole factor that fits the window (at least 1), centred on black. The window may be
// resized; it starts at the given factor. Closing it ends the program as the device's
// power-off would (WM_QUIT).
class ScreenFrame : public QGraphicsView {
public:
    ScreenFrame(Screen* screen, int scale) : screen_(screen) {
        setScene(new QGraphicsScene(this));
        scene()->addWidget(screen);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setBackgroundBrush(Qt::black);
        setAlignment(Qt::AlignCenter);
        // The device's pixels as whole blocks, as the device shows them enlarged.
        setRenderHint(QPainter::SmoothPixmapTransform, false);
        setMinimumSize(screen->size());
        resize(screen->size() * scale);
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QGraphicsView::resizeEvent(event);
        Fit();
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        PostQuitMessage(0);
    }

private:
    void Fit() {
        const int factor = FittingScale(screen_->size(), size());
        setTransform(QTransform::fromScale(factor, factor));
        setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen_->size())));
        centerOn(screen_->width() / 2.0, screen_->height() / 2.0);
    }

    Screen* screen_;
};

}  // namespace

void Initialize(const ScreenOptions& options) {
    if (g_initialized) {
        return;
    }
    g_initialized = true;
    gfx::internal::EnsureGuiApplication(options.onScreen);
    QApplication::setQuitOnLastWindowClosed(false);
    // Lives as long as the process, as the application object does: posting threads keep
    // pointers to it.
    new MessagePump(messages::CurrentQueue());
    RegisterControlClasses();
    RegisterDialogClass();
    RegisterMenuBarClass();
    InstallDialogManager();
    if (options.desktopName != nullptr) {
        // X11's window class and Wayland's application id, which desktops match with the entry.
        QCoreApplication::setApplicationName(QString::fromUtf8(options.desktopName));
        QGuiApplication::setDesktopFileName(QString::fromUtf8(options.desktopName));
    }
    auto* screen = new Screen(options.width, options.height, std::max(options.scale, 1));
    // Headless, the screen is the window itself, at device size.
    QWidget* window = screen;
    if (options.onScreen) {
        int scale = options.scale;
        if (scale <= 0) {
            const QScreen* desktop = QGuiApplication::primaryScreen();
            const QSize room = desktop != nullptr
                                   ? desktop->availableGeometry().size() - QSize(0, kFrameAllowance)
                                   : screen->size();
            // As --scale allows: 1 to 4, with room for the window's frame and title.
            scale = std::min(FittingScale(screen->size(), room), 4);
        }
        window = new ScreenFrame(screen, scale);
        g_frame = window;
    }
    window->setWindowTitle(QString::fromUtf8(options.windowTitle));
    if (options.iconPath != nullptr) {
        // Loaded now: an icon that only names its file offers the desktop no sizes.
        window->setWindowIcon(QIcon(QPixmap(QString::fromUtf8(options.iconPath))));
    }
    screen->show();
    window->show();
    g_cursor = reinterpret_cast<HCURSOR>(kArrow);
}

bool IsInitialized() { return g_initialized; }

void RaiseScreen() {
    Screen* screen = TheScreen();
    if (screen == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return;
    }
    QWidget* window = g_frame != nullptr ? g_frame : screen->window();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void DestroyAllWindows() {
    // Top-level windows take their children and owned windows with them.
    for (HWND window : TopLevelWindows()) {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    for (const auto& object : messages::WindowsOfThread(GetCurrentThreadId())) {
        if (dynamic_cast<WindowPart*>(object->attachment.get()) != nullptr) {
            DestroyWindow(object->handle);
        }
    }
}

void RunFor(int milliseconds) {
    Initialize();
    QEventLoop loop;
    QTimer::singleShot(std::max(0, milliseconds), &loop, [&loop] { loop.exit(0); });
    g_runForLoops.push_back(&loop);
    ThePump()->RunLoop(loop);
    g_runForLoops.pop_back();
}

void EndRunFor() {
    if (!g_runForLoops.empty()) {
        g_runForLoops.back()->exit(0);
    }
}

int RunUntilQuit() {
    Initialize();
    QEventLoop loop;
    return ThePump()->RunLoop(loop);
}

}  // namespace ui

int GetSystemMetrics(int index) {
    ui::Screen* screen = ui::TheScreen();
    const QSize size = screen != nullptr ? screen->size() : QSize(240, 320);
    switch (index) {
        case SM_CXSCREEN:
            return size.width();
        case SM_CYSCREEN:
            return size.height();
        default:
            return 0;
    }
}

COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(214, 211, 206);
        case COLOR_HIGHLIGHT:
            return RGB(16, 52, 140);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(255, 255, 255);
        default:
            return RGB(192, 192, 192);
    }
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance != nullptr) {
        return nullptr;
    }
    if (name == IDC_ARROW) {
        return reinterpret_cast<HCURSOR>(ui::kArrow);
    }
    if (name == IDC_WAIT) {
        return reinterpret_cast<HCURSOR>(ui::kWait);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = ui::g_cursor;
    ui::g_cursor = cursor;
    if (QGuiApplication::instance() != nullptr) {
        const auto id = reinterpret_cast<std::uintptr_t>(cursor);
        // No cursor is the stylus screen's normal state; with a mouse on a desktop that is the
        // ordinary pointer, never a hidden one.
        const Qt::CursorShape shape = id == ui::kWait ? Qt::WaitCursor : Qt::ArrowCursor;
        // One override at a time: the arrow is the absence of one.
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
        if (shape != Qt::ArrowCursor) {
            QGuiApplication::setOverrideCursor(QCursor(shape));
        }
    }
    return previous;
}

HCURSOR GetCursor() { return ui::g_cursor; }
