#include "ui/SurfaceWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace ui {

SurfaceWidget::SurfaceWidget(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
    // Every pixel comes from the surface: Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // As on the device, a tap does not move the keyboard focus into a child window; top-level
    // windows take it, and SetFocus gives it to any window.
    // A window that takes files takes them from the desktop's drags; a child that does not
    // leaves them to its parent (Qt looks up the parents for one that accepts).
    const WindowPart* own = PartOf(window);
    setAcceptDrops(own != nullptr && (own->exStyle & WS_EX_ACCEPTFILES) != 0);
    setFocusPolicy(parent != nullptr && PartOf(window) != nullptr && PartOf(window)->IsChild()
                       ? Qt::NoFocus
                       : Qt::ClickFocus);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
    WindowPart* part = PartOf(window_);
    if (part == nullptr) {
        return;
    }
    QPainter painter(this);
    for (const QRect& r : event->region()) {
        painter.drawImage(r, part->surface, r);
    }
    if ((part->style & WS_BORDER) != 0 && !part->fullScreen) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
    if (WindowPart* part = PartOf(window_)) {
        part->FitSurface();
    }
}

void SurfaceWidget::SendMouse(UINT message, QMouseEvent* event, WPARAM keys) {
    const QPoint at = event->position().toPoint();
    // Positions outside the window (a drag that left it) wrap as the device's 16-bit halves do.
    SendMessageW(window_, message, keys, MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONDOWN, event, MK_LBUTTON);
    }
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    // The stylus only moves while it touches the screen.
    if ((event->buttons() & Qt::LeftButton) != 0) {
        SendMouse(WM_MOUSEMOVE, event, MK_LBUTTON);
    }
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONUP, event, 0);
    }
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second tap: the device reports it as another press unless the class asks for double taps.
    WindowPart* part = PartOf(window_);
    const bool wantsDouble =
        part != nullptr && part->windowClass && (part->windowClass->style & CS_DBLCLKS) != 0;
    if (event->button() == Qt::LeftButton) {
        SendMouse(wantsDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, event, MK_LBUTTON);
    }
}

void SurfaceWidget::keyPressEvent(QKeyEvent* event) {
    const WPARAM key = VirtualKeyOf(event->key());
    if (key != 0) {
        SendMessageW(window_, WM_KEYDOWN, key, 1);
    }
    for (QChar c : event->text()) {
        if (c.unicode() >= 0x20) {
            SendMessageW(window_, WM_CHAR, c.unicode(), 1);
        }
    }
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent* event) {
    const WPARAM key = VirtualKeyOf(event->key());
    if (key != 0) {
        SendMessageW(window_, WM_KEYUP, key, 1);
    }
}

void SurfaceWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void SurfaceWidget::dropEvent(QDropEvent* event) {
    if (event->mimeData() == nullptr || !event->mimeData()->hasUrls()) {
        return;
    }
    const DroppedFiles dropped = DroppedFrom(*event->mimeData());
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped),
                 MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

DroppedFiles DroppedFrom(const QMimeData& data) {
    DroppedFiles dropped;
    for (const QUrl& url : data.urls()) {
        dropped.locations.push_back(url.isLocalFile() ? url.toLocalFile().toStdString()
                                                      : url.toString(QUrl::FullyEncoded).toStdString());
    }
    return dropped;
}

WPARAM VirtualKeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_MediaPlay:
        case Qt::Key_MediaPause:
        case Qt::Key_MediaTogglePlayPause:
            return VK_MEDIA_PLAY_PAUSE;
        case Qt::Key_MediaNext:
            return VK_MEDIA_NEXT_TRACK;
        case Qt::Key_MediaPrevious:
            return VK_MEDIA_PREV_TRACK;
        case Qt::Key_MediaStop:
            return VK_MEDIA_STOP;
        default:
            if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
                return static_cast<WPARAM>('A' + (qtKey - Qt::Key_A));
            }
            if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
                return static_cast<WPARAM>('0' + (qtKey - Qt::Key_0));
            }
            return 0;
    }
}

}  // namespace ui
