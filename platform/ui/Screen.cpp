#include "ui/Screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/text.h"
#include "ui/SurfaceWidget.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

Screen* g_screen = nullptr;

const QColor kTitleColor(0x10, 0x34, 0x8C);
const QColor kStripColor(0xD6, 0xD3, 0xCE);

}  // namespace

// The bar at the top: the active window's caption, the time and, for a dialog that asked for
// it, the round OK button that sends IDOK.
class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The clock shows minutes: repaint once a minute, not more.
        clock_.setTimerType(Qt::VeryCoarseTimer);
        connect(&clock_, &QTimer::timeout, this, [this] { update(); });
        clock_.start(60 * 1000);
    }

    void Set(const QString& caption, bool ok, HWND target) {
        caption_ = caption;
        ok_ = ok;
        target_ = target;
        update();
    }
    const QString& Caption() const { return caption_; }
    bool HasOk() const { return ok_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kTitleColor);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        const QRect okArea = OkRect();
        const QString time = QTime::currentTime().toString(QStringLiteral("H:mm"));
        const int timeWidth = QFontMetrics(f).horizontalAdvance(time) + 6;
        const int right = ok_ ? okArea.left() - 2 : width() - 4;
        p.drawText(QRect(right - timeWidth, 0, timeWidth, height()), Qt::AlignVCenter | Qt::AlignRight, time);
        p.drawText(QRect(6, 0, right - timeWidth - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, caption_);
        if (ok_) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(okArea.adjusted(1, 1, -1, -1));
            p.setPen(kTitleColor);
            f.setPixelSize(10);
            p.setFont(f);
            p.drawText(okArea, Qt::AlignCenter, QStringLiteral("ok"));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressedOk_ = ok_ && OkRect().contains(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (pressedOk_ && ok_ && OkRect().contains(event->position().toPoint()) && IsWindow(target_)) {
            // Posted, like the device's button: the dialog may destroy itself in its handler.
            PostMessageW(target_, WM_COMMAND, MAKEWPARAM(1, 0), 0);
        }
        pressedOk_ = false;
    }

private:
    QRect OkRect() const { return QRect(width() - height() - 2, 1, height() - 2, height() - 2); }

    QString caption_;
    bool ok_ = false;
    bool pressedOk_ = false;
    HWND target_ = nullptr;
    QTimer clock_;
};

// The soft input panel: a keyboard-coloured strip above the menu bar while it is up. Typing
// goes to the focused control through the desktop's own keyboard.
class SipPanel : public QWidget {
public:
    explicit SipPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xB0, 0xB0, 0xB8));
        p.setPen(QColor(0x60, 0x60, 0x68));
        const int rows = 4;
        const int keys = 10;
        const int kw = width() / keys;
        const int kh = height() / rows;
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < keys; ++k) {
                p.fillRect(QRect(k * kw + 1, r * kh + 1, kw - 2, kh - 2), QColor(0xF0, 0xF0, 0xF0));
            }
        }
    }
};

Screen::Screen(int width, int height, int scale) {
    Q_UNUSED(scale);
    setFixedSize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    desktop_ = new QWidget(this);
    titleBar_ = new TitleBar(this);
    sip_ = new SipPanel(this);
    sip_->hide();
    menuStrip_ = new QWidget(this);
    menuStrip_->setAutoFillBackground(true);
    QPalette strip = menuStrip_->palette();
    strip.setColor(QPalette::Window, kStripColor);
    menuStrip_->setPalette(strip);
    Layout();
    setAcceptDrops(true);
    g_screen = this;
}

void Screen::Layout() {
    desktop_->setGeometry(0, 0, width(), height());
    titleBar_->setGeometry(0, 0, width(), kTitleBarHeight);
    menuStrip_->setGeometry(0, height() - kMenuBarHeight, width(), kMenuBarHeight);
    sip_->setGeometry(0, height() - kMenuBarHeight - kSipHeight, width(), kSipHeight);
    titleBar_->raise();
    sip_->raise();
    menuStrip_->raise();
}

QRect Screen::WorkArea() const {
    return QRect(0, kTitleBarHeight, width(), height() - kTitleBarHeight - kMenuBarHeight);
}

void Screen::Activate(HWND window) {
    if (window == nullptr) {
        // The most recently raised visible top-level window.
        const auto tops = TopLevelWindows();
        const QObjectList& stack = desktop_->children();
        for (auto it = stack.rbegin(); it != stack.rend() && window == nullptr; ++it) {
            for (HWND top : tops) {
                WindowPart* part = PartOf(top);
                if (part != nullptr && part->widget == *it && part->widget->isVisible() &&
                    !messages::FindWindowObject(top)->destroying) {
                    window = top;
                    break;
                }
            }
        }
    }
    if (window == active_) {
        Refresh();
        return;
    }
    HWND previous = active_;
    active_ = window;
    if (previous != nullptr && IsWindow(previous)) {
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    }
    if (WindowPart* part = PartOf(window)) {
        part->widget->raise();
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    }
    Refresh();
}

void Screen::Forget(HWND window) {
    if (window == active_) {
        active_ = nullptr;
        Activate(nullptr);
    } else {
        Refresh();
    }
}

void Screen::Refresh() {
    WindowPart* part = PartOf(active_);
    const QString caption = part ? QString::fromStdU16String(part->text) : QString();
    titleBar_->Set(caption, part != nullptr && part->doneButton, active_);
    // Only the active window's menu bar shows; a window without one leaves the strip empty.
    for (QObject* child : menuStrip_->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            w->setVisible(part != nullptr && PartOf(part->menuBar) != nullptr &&
                          PartOf(part->menuBar)->widget == w);
        }
    }
    Layout();
}

void Screen::SetSip(bool up) {
    sipUp_ = up;
    sip_->setVisible(up);
    Layout();
}

QString Screen::Caption() const { return titleBar_->Caption(); }

bool Screen::HasOk() const { return titleBar_->HasOk(); }

QImage Screen::Grab() {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    render(&image);
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QPainter p(&image);
        const QPoint at = mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        QImage part(popup->size(), QImage::Format_RGB32);
        popup->render(&part);
        p.drawImage(at, part);
    }
    return image;
}

void Screen::closeEvent(QCloseEvent* event) {
    event->ignore();
    PostQuitMessage(0);
}

namespace {

HWND FileTaker() {
    for (HWND top : TopLevelWindows()) {
        const WindowPart* part = PartOf(top);
        if (part != nullptr && (part->exStyle & WS_EX_ACCEPTFILES) != 0 && part->widget != nullptr) {
            return top;
        }
    }
    return nullptr;
}

}  // namespace

void Screen::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls() && FileTaker() != nullptr) {
        event->acceptProposedAction();
    }
}

void Screen::dropEvent(QDropEvent* event) {
    HWND taker = FileTaker();
    if (taker == nullptr || event->mimeData() == nullptr) {
        return;
    }
    const DroppedFiles dropped = DroppedFrom(*event->mimeData());
    const QPoint at = PartOf(taker)->widget->mapFrom(this, event->position().toPoint());
    event->acceptProposedAction();
    SendMessageW(taker, WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped),
                 MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

Screen* TheScreen() { return g_screen; }

}  // namespace ui
