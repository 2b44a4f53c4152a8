// Input as the user gives it (stylus in screen coordinates, keys by name) and what the user
// sees (screenshots), for the headless host and the tests.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include "ui/Screen.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// The widget that took the press: moves and the release go to it, as Qt's own grab does.
QPointer<QWidget> g_grab;

QWidget* WidgetAt(const QPoint& screenPoint, QPoint& global) {
    Screen* screen = TheScreen();
    global = screen->mapToGlobal(screenPoint);
    if (QWidget* popup = QApplication::activePopupWidget()) {
        const QPoint inPopup = popup->mapFromGlobal(global);
        if (popup->rect().contains(inPopup)) {
            QWidget* child = popup->childAt(inPopup);
            return child != nullptr ? child : popup;
        }
        return popup;  // a press outside a pop-up closes it
    }
    QWidget* child = screen->childAt(screenPoint);
    return child != nullptr ? child : screen;
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    if (target == nullptr) {
        return;
    }
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // A combo box's list takes keys in the view inside its pop-up.
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    // Without an active desktop window Qt keeps the focus child per window.
    if (QWidget* focus = TheScreen()->focusWidget()) {
        return focus;
    }
    if (WindowPart* active = PartOf(GetActiveWindow())) {
        return active->widget;
    }
    return TheScreen();
}

}  // namespace

void SendKeyToFocus(int key, const QString& text) {
    QWidget* target = KeyTarget();
    if (target == nullptr) {
        return;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QPointer<QWidget> still(target);
    if (still) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(still, &release);
    }
}

namespace {

void SendKey(int key, const QString& text) { SendKeyToFocus(key, text); }

}  // namespace

void StylusDown(int x, int y) {
    Initialize();
    QPoint global;
    g_grab = WidgetAt(QPoint(x, y), global);
    // A tap focuses what takes focus by click, also when no desktop window is active (the
    // offscreen platform activates none).
    for (QWidget* w = g_grab; w != nullptr; w = w->parentWidget()) {
        if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    if (g_grab) {
        SendMouse(g_grab, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
    }
}

void StylusMove(int x, int y) {
    Initialize();
    if (!g_grab) {
        return;
    }
    const QPoint global = TheScreen()->mapToGlobal(QPoint(x, y));
    SendMouse(g_grab, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
}

void StylusUp(int x, int y) {
    Initialize();
    if (!g_grab) {
        return;
    }
    const QPoint global = TheScreen()->mapToGlobal(QPoint(x, y));
    QPointer<QWidget> target = g_grab;
    g_grab = nullptr;
    SendMouse(target, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
}

void Tap(int x, int y) {
    StylusDown(x, y);
    StylusUp(x, y);
}

bool PressKey(const char* name) {
    Initialize();
    const QString key = QString::fromUtf8(name);
    if (key.startsWith(QStringLiteral("text:"))) {
        for (QChar c : key.mid(5)) {
            const int code = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
            SendKey(c.isLetter() && c.toUpper().unicode() <= 'Z' ? code : Qt::Key_unknown, QString(c));
        }
        return true;
    }
    static const struct {
        const char* name;
        int key;
    } kKeys[] = {{"up", Qt::Key_Up},
                 {"down", Qt::Key_Down},
                 {"left", Qt::Key_Left},
                 {"right", Qt::Key_Right},
                 {"enter", Qt::Key_Return},
                 {"return", Qt::Key_Return},
                 {"escape", Qt::Key_Escape},
                 {"tab", Qt::Key_Tab},
                 {"backspace", Qt::Key_Backspace},
                 {"space", Qt::Key_Space},
                 {"f1", Qt::Key_F1},
                 {"media-play", Qt::Key_MediaTogglePlayPause},
                 {"media-next", Qt::Key_MediaNext},
                 {"media-prev", Qt::Key_MediaPrevious},
                 {"media-stop", Qt::Key_MediaStop}};
    for (const auto& k : kKeys) {
        if (key.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            SendKey(k.key, k.key == Qt::Key_Return  ? QStringLiteral("\r")
                           : k.key == Qt::Key_Space ? QStringLiteral(" ")
                                                    : QString());
            return true;
        }
    }
    if (key.size() == 1) {
        const QChar c = key[0];
        const int code = c.isLetter() && c.toUpper().unicode() <= 'Z'
                             ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                         : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                       : Qt::Key_unknown;
        SendKey(code, key);
        return true;
    }
    return false;
}

bool DropFiles(int x, int y, const std::vector<std::string>& locations) {
    Initialize();
    QPoint global;
    QWidget* target = WidgetAt(QPoint(x, y), global);
    while (target != nullptr && !target->acceptDrops()) {
        target = target->parentWidget();
    }
    if (target == nullptr) {
        return false;
    }
    QList<QUrl> urls;
    for (const std::string& location : locations) {
        const QString text = QString::fromStdString(location);
        urls.push_back(text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // The drag's end as Qt delivers it: the enter that must be accepted, then the drop.
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

bool SaveScreenshot(const char* pngPath) {
    Screen* screen = TheScreen();
    if (screen == nullptr || pngPath == nullptr) {
        return false;
    }
    // PNG unless the name asks for BMP (which tests read back with the drawing layer).
    const QString path = QString::fromUtf8(pngPath);
    if (path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) {
        return screen->Grab().save(path, "BMP");
    }
    // A middle zlib level: about half the time of the default for a few per cent more bytes,
    // which matters to a headless host that saves a shot every few seconds while playing.
    constexpr int kPngQuality = 50;
    return screen->Grab().save(path, "PNG", kPngQuality);
}

COLORREF ScreenPixel(int x, int y) {
    Screen* screen = TheScreen();
    if (screen == nullptr || x < 0 || y < 0 || x >= screen->width() || y >= screen->height()) {
        return CLR_INVALID;
    }
    const QRgb p = screen->Grab().pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

COLORREF WindowPixel(HWND window, int x, int y) {
    WindowPart* part = PartOf(window);
    if (part == nullptr || part->surface.isNull() || !part->surface.rect().contains(x, y)) {
        return CLR_INVALID;
    }
    const QRgb p = part->surface.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

RECT WorkArea() {
    Initialize();
    const QRect r = TheScreen()->WorkArea();
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool IsSipUp() { return TheScreen() != nullptr && TheScreen()->SipUp(); }

std::u16string TitleBarCaption() {
    return TheScreen() != nullptr ? TheScreen()->Caption().toStdU16String() : std::u16string();
}

bool TitleBarHasOk() { return TheScreen() != nullptr && TheScreen()->HasOk(); }

bool TitleBarHasCancel() { return TheScreen() != nullptr && TheScreen()->HasCancel(); }

}  // namespace ui
