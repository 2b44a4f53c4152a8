/*
 * Builds the device screen as one fixed-size widget: a desktop layer covering the whole area, with
 * the title bar, the soft input panel and the menu-bar strip stacked over it in that order each
 * time Layout runs. Activate picks the active top-level window, moves keyboard focus into it and
 * sends WM_ACTIVATE to the old and new windows. Refresh then copies that window's caption, done or
 * cancel flag and menu bar into the title bar and the strip. Taps on the panel become key presses
 * through SendKeyToFocus. Files dropped on the screen itself go to the first top-level window that
 * takes files. g_screen is set by the constructor and read through TheScreen.
 */
#include "ui/Screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <vector>

#include "platform/text.h"
#include "ui/SurfaceWidget.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// Set by the Screen constructor and returned by TheScreen; null until a Screen is built, and never
// cleared in this file.
Screen* g_screen = nullptr;

// Title bar background, also the pen for the button's glyph; lit soft-panel keys repeat the same
// value as a literal.
const QColor kTitleColor(0x10, 0x34, 0x8C);
const QColor kStripColor(0xD6, 0xD3, 0xCE);

}  // namespace

// The bar at the top: the active window's caption, the time and, for a dialog that asked for
// it, a round button: OK, sending IDOK, or a close mark, sending IDCANCEL.
class TitleBar : public QWidget {
public:
    // None hides the round button and lets the clock run up to 4 px from the right edge.
    enum class Button { None, Ok, Cancel };

    explicit TitleBar(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The clock shows minutes: repaint once a minute, not more.
        clock_.setTimerType(Qt::VeryCoarseTimer);
        connect(&clock_, &QTimer::timeout, this, [this] { update(); });
        clock_.start(60 * 1000);
    }

    // target_ is the window the round button posts to; Refresh passes the active window, and
    // update repaints with the new caption and button.
    void Set(const QString& caption, Button button, HWND target) {
        caption_ = caption;
        button_ = button;
        target_ = target;
        update();
    }
    const QString& Caption() const { return caption_; }
    Button Shown() const { return button_; }

protected:
    // Lays out right to left: the button square at the right edge, the time right-aligned just
    // left of it, then the caption from x=6. On a 240 px by 26 px bar with a button, OkRect is
    // 24x24 at x=212, so right is 210; a time 30 px wide (advance plus 6) fills 180 to 210, and
    // the caption gets 210-30-8 = 172 px starting at 6.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kTitleColor);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        const QRect okArea = OkRect();
        const bool shown = button_ != Button::None;
        // Hours without a leading zero on a 24-hour clock, such as 9:05 or 21:05.
        const QString time = QTime::currentTime().toString(QStringLiteral("H:mm"));
        const int timeWidth = QFontMetrics(f).horizontalAdvance(time) + 6;
        const int right = shown ? okArea.left() - 2 : width() - 4;
        p.drawText(QRect(right - timeWidth, 0, timeWidth, height()), Qt::AlignVCenter | Qt::AlignRight, time);
        p.drawText(QRect(6, 0, right - timeWidth - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, caption_);
        if (shown) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            // The circle is inset 1 px inside the 24x24 square, giving a 22 px disc.
            p.drawEllipse(okArea.adjusted(1, 1, -1, -1));
            p.setPen(kTitleColor);
            if (button_ == Button::Ok) {
                f.setPixelSize(10);
                p.setFont(f);
                p.drawText(okArea, Qt::AlignCenter, QStringLiteral("ok"));
            } else {
                QPen pen(kTitleColor, 2);
                p.setPen(pen);
                // Insetting the 24 px area by 8 px on each side leaves an 8 px square whose
                // diagonals form the cross.
                const QRect mark = okArea.adjusted(8, 8, -8, -8);
                p.drawLine(mark.topLeft(), mark.bottomRight());
                p.drawLine(mark.topRight(), mark.bottomLeft());
            }
        }
    }
    // A tap counts only when both press and release land inside the button; sliding off before
    // release cancels it, because pressed_ is cleared on every release.
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = button_ != Button::None && OkRect().contains(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (pressed_ && button_ != Button::None && OkRect().contains(event->position().toPoint()) &&
            IsWindow(target_)) {
            // Posted, like the device's button: the dialog may destroy itself in its handler.
            const WORD id = button_ == Button::Ok ? 1 : 2;
            PostMessageW(target_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        }
        pressed_ = false;
    }

private:
    // A square of side height()-2, 1 px from the top, ending 2 px from the right edge; with the 26
    // px bar it is 24x24 at x = width()-28.
    QRect OkRect() const { return QRect(width() - height() - 2, 1, height() - 2, height() - 2); }

    QString caption_;
    Button button_ = Button::None;
    bool pressed_ = false;
    HWND target_ = nullptr;
    QTimer clock_;
};

// The soft input panel: an on-screen keyboard of four rows of ten equal cells above the
// menu-bar strip. A tap on a key types into the focused control, as the same key pressed on a
// keyboard would (Enter and Escape included, so the dialog manager sees them); the panel never
// takes the focus itself.
//   letters: q w e r t y u i o p | a s d f g h j k l Backspace | Shift z x c v b n m . -
//            | 123 (2 cells) Space (6 cells) Enter (2 cells)
//   symbols: 1 2 3 4 5 6 7 8 9 0 | ! @ # & ( ) _ + ' Backspace | , ; = % $ ~ [ ] { }
//            | abc (2 cells) Space (6 cells) Enter (2 cells)
// Shift makes the next letter a capital.
class SipPanel : public QWidget {
public:
    explicit SipPanel(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Each cell shrinks by 1 px per side, leaving 2 px gutters of the grey background. A key is
    // lit when it is Shift while latched, or the key under a press not yet released.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xB0, 0xB0, 0xB8));
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        for (const Key& key : Keys()) {
            const QRect cell = Cell(key).adjusted(1, 1, -1, -1);
            const bool lit = (key.kind == Kind::Shift && shift_) || &key == Pressed();
            p.fillRect(cell, lit ? QColor(0x10, 0x34, 0x8C) : QColor(0xF0, 0xF0, 0xF0));
            p.setPen(lit ? Qt::white : Qt::black);
            p.drawText(cell, Qt::AlignCenter, Label(key));
        }
    }
    // Records the index of the key under the stylus, or -1 between or outside cells, so paintEvent
    // can light it.
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = KeyAt(event->position().toPoint());
        update();
    }
    // A key fires only when released over the same key it was pressed on; releasing on another key
    // or off the panel does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const int key = KeyAt(event->position().toPoint());
        const bool same = key >= 0 && key == pressed_;
        pressed_ = -1;
        update();
        if (same) Press(Keys()[static_cast<std::size_t>(key)]);
    }

private:
    enum class Kind { Char, Backspace, Shift, Mode, Space, Enter };
    // row runs 0 to 3 and column 0 to 9 on a ten-cell grid; span is the width in cells.
    struct Key {
        Kind kind;
        QChar c;
        int row;
        int column;
        int span;
    };

    // Only whether thirdRowLead is null matters; its characters are never read. Letters pass null,
    // so their third row gets Shift at column 0 and "zxcvbnm.-" at 1 to 9; symbols pass a non-null
    // pointer and their ten characters fill columns 0 to 9. Row 1 has nine characters with
    // Backspace at column 9, and row 3 is always Mode (0-1), Space (2-7), Enter (8-9).
    static std::vector<Key> Layout(const char* rows[3], const char* thirdRowLead) {
        std::vector<Key> keys;
        for (int row = 0; row < 3; ++row) {
            int column = 0;
            if (row == 2 && thirdRowLead == nullptr) keys.push_back({Kind::Shift, QChar(), row, column++, 1});
            for (const char* c = rows[row]; *c != 0; ++c)
                keys.push_back({Kind::Char, QChar::fromLatin1(*c), row, column++, 1});
            if (row == 1) keys.push_back({Kind::Backspace, QChar(), row, column++, 1});
        }
        keys.push_back({Kind::Mode, QChar(), 3, 0, 2});
        keys.push_back({Kind::Space, QChar(), 3, 2, 6});
        keys.push_back({Kind::Enter, QChar(), 3, 8, 2});
        return keys;
    }
    // Both layouts are built once, on the first call, and shared by every panel; symbols_ picks
    // one, and pressed_ indexes into whichever is current.
    const std::vector<Key>& Keys() const {
        static const char* kLetters[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm.-"};
        static const char* kSymbols[3] = {"1234567890", "!@#&()_+'", ",;=%$~[]{}"};
        static const std::vector<Key> letters = Layout(kLetters, nullptr);
        static const std::vector<Key> symbols = Layout(kSymbols, "");
        return symbols_ ? symbols : letters;
    }
    // Integer division: a 240x80 panel gives 24x20 px cells. A width that is not a multiple of 10
    // leaves a strip at the right where KeyAt finds no key.
    QRect Cell(const Key& key) const {
        const int cellWidth = width() / 10;
        const int cellHeight = height() / 4;
        return QRect(key.column * cellWidth, key.row * cellHeight, key.span * cellWidth, cellHeight);
    }
    // Linear search in layout order; -1 when the point is in no cell.
    int KeyAt(const QPoint& at) const {
        const auto& keys = Keys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (Cell(keys[i]).contains(at)) return static_cast<int>(i);
        }
        return -1;
    }
    const Key* Pressed() const {
        return pressed_ >= 0 ? &Keys()[static_cast<std::size_t>(pressed_)] : nullptr;
    }
    // While Shift is latched every letter shows as a capital; toUpper leaves digits and symbols as
    // they are.
    QString Label(const Key& key) const {
        switch (key.kind) {
            case Kind::Char:
                return shift_ ? QString(key.c.toUpper()) : QString(key.c);
            case Kind::Backspace:
                return QStringLiteral("\u2190");
            case Kind::Shift:
                return QStringLiteral("\u21E7");
            case Kind::Mode:
                return symbols_ ? QStringLiteral("abc") : QStringLiteral("123");
            case Kind::Space:
                return QStringLiteral("space");
            case Kind::Enter:
                return QStringLiteral("\u21B5");
        }
        return QString();
    }
    // Letters map to Qt::Key_A onward by their offset from 'a' ('E' lowers to 'e', giving
    // Key_A+4), digits to Key_0 onward, anything else to Key_unknown, with the character still
    // sent as text. Shift clears after one character but survives Backspace, Space and Enter; Mode
    // clears it too. update repaints any change of shift or layout.
    void Press(const Key& key) {
        switch (key.kind) {
            case Kind::Char: {
                const QChar c = shift_ ? key.c.toUpper() : key.c;
                const int code = c.isLetter()  ? Qt::Key_A + (c.toLower().unicode() - 'a')
                                 : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                               : Qt::Key_unknown;
                shift_ = false;
                SendKeyToFocus(code, QString(c));
                break;
            }
            case Kind::Backspace:
                SendKeyToFocus(Qt::Key_Backspace, QString());
                break;
            case Kind::Shift:
                shift_ = !shift_;
                break;
            case Kind::Mode:
                symbols_ = !symbols_;
                shift_ = false;
                break;
            case Kind::Space:
                SendKeyToFocus(Qt::Key_Space, QStringLiteral(" "));
                break;
            case Kind::Enter:
                SendKeyToFocus(Qt::Key_Return, QStringLiteral("\r"));
                break;
        }
        update();
    }

    // Index into Keys() of the key held down, or -1.
    int pressed_ = -1;
    bool shift_ = false;
    bool symbols_ = false;
};

// scale is ignored and the size is fixed at width by height. The black Window palette with
// auto-fill paints the background. The panel starts hidden until SetSip(true), and the strip gets
// its own grey background for whichever menu bar Refresh shows.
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

// The desktop covers the whole screen, title and strip areas included; the raise calls stack title
// bar, then panel, then strip above it, the strip topmost. On 240x320 the title bar is y 0 to 25,
// the strip y 294 to 319 and the panel y 214 to 293.
void Screen::Layout() {
    desktop_->setGeometry(0, 0, width(), height());
    titleBar_->setGeometry(0, 0, width(), kTitleBarHeight);
    menuStrip_->setGeometry(0, height() - kMenuBarHeight, width(), kMenuBarHeight);
    sip_->setGeometry(0, height() - kMenuBarHeight - kSipHeight, width(), kSipHeight);
    titleBar_->raise();
    sip_->raise();
    menuStrip_->raise();
}

// The area between title bar and strip, ignoring the panel: on 240x320 it is (0, 26, 240, 268).
QRect Screen::WorkArea() const {
    return QRect(0, kTitleBarHeight, width(), height() - kTitleBarHeight - kMenuBarHeight);
}

// Order matters: active_ changes before any WM_ACTIVATE so handlers see the new window. The old
// window's focused widget is saved so a later Activate can restore it, focus moves in, the old
// window gets WA_INACTIVE with the new one in lParam, and the new one is raised and gets WA_ACTIVE
// with the old one.
void Screen::Activate(HWND window) {
    if (window == nullptr) {
        // The most recently raised visible top-level window.
        const auto tops = TopLevelWindows();
        const QObjectList& stack = desktop_->children();
        // Walks desktop_'s children from the end of the list, matching each against the top-level
        // windows' widgets; the first visible one not being destroyed wins, and window stays null
        // when none matches.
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
    // Also taken when both are null; no WM_ACTIVATE is sent, only the title and menu bar are
    // refreshed.
    if (window == active_) {
        Refresh();
        return;
    }
    HWND previous = active_;
    active_ = window;
    if (WindowPart* old = PartOf(previous); old != nullptr && old->widget) {
        QWidget* focus = FocusWidget();
        if (focus != nullptr && old->widget->isAncestorOf(focus)) old->lastFocus = focus;
    }
    MoveFocusInto(window);
    // previous may be null or already destroyed, so it is checked before the message.
    if (previous != nullptr && IsWindow(previous)) {
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    }
    if (WindowPart* part = PartOf(window)) {
        part->widget->raise();
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    }
    Refresh();
}

// The application's focus widget, falling back to the last child of this screen that had focus
// when the application reports none.
QWidget* Screen::FocusWidget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : focusWidget();
}

// Returns early when focus already sits in the window. Otherwise it restores the saved lastFocus
// if still visible and enabled, else the first child in ChildrenOf order that is a visible,
// enabled WS_TABSTOP control, else the window's own widget.
void Screen::MoveFocusInto(HWND window) {
    // Keys go to the active window, as on the device: the focus follows activation.
    WindowPart* part = PartOf(window);
    if (part == nullptr || !part->widget) return;
    QWidget* focus = FocusWidget();
    if (focus != nullptr && (focus == part->widget || part->widget->isAncestorOf(focus))) return;
    QWidget* target = part->lastFocus;
    if (target == nullptr || !target->isVisible() || !target->isEnabled()) {
        target = part->widget;
        for (HWND child : ChildrenOf(window)) {
            WindowPart* c = PartOf(child);
            if (c != nullptr && c->widget && (c->style & WS_TABSTOP) != 0 && (c->style & WS_DISABLED) == 0 &&
                c->widget->isVisible()) {
                target = c->widget;
                break;
            }
        }
    }
    target->setFocus(Qt::ActiveWindowFocusReason);
}

// Clearing active_ first makes Activate treat the search result as a change; since the search
// skips hidden and destroying windows, the forgotten one is not picked again, and as previous is
// null it gets no WA_INACTIVE.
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
    // Done wins when a dialog set both done and cancel flags.
    const TitleBar::Button button = part == nullptr      ? TitleBar::Button::None
                                    : part->doneButton   ? TitleBar::Button::Ok
                                    : part->cancelButton ? TitleBar::Button::Cancel
                                                         : TitleBar::Button::None;
    titleBar_->Set(caption, button, active_);
    // Only the active window's menu bar shows; a window without one leaves the strip empty.
    for (QObject* child : menuStrip_->children()) {
        // Every widget in the strip is hidden except the active window's menu bar widget.
        if (auto* w = qobject_cast<QWidget*>(child)) {
            w->setVisible(part != nullptr && PartOf(part->menuBar) != nullptr &&
                          PartOf(part->menuBar)->widget == w);
        }
    }
    Layout();
}

// sipUp_ is read back by SipUp, which SHInitDialog uses to shorten dialogs above the panel.
void Screen::SetSip(bool up) {
    sipUp_ = up;
    sip_->setVisible(up);
    Layout();
}

// These three report what Refresh last set on the title bar, not the window part itself.
QString Screen::Caption() const { return titleBar_->Caption(); }

bool Screen::HasOk() const { return titleBar_->Shown() == TitleBar::Button::Ok; }

bool Screen::HasCancel() const { return titleBar_->Shown() == TitleBar::Button::Cancel; }

// render paints this widget and its children at device size. An active Qt popup is a separate
// top-level window that render does not reach, so it is rendered alone and drawn at its global
// position mapped into screen coordinates.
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
    // Ignoring the event keeps the window open; WM_QUIT with exit code 0 lets the message loop end
    // the program.
    event->ignore();
    PostQuitMessage(0);
}

namespace {

// The first window in TopLevelWindows order with WS_EX_ACCEPTFILES and a widget; visibility and
// activation are not checked.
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

// Accepts only URL drags, and only when some window would take them, so other drags are refused
// over the screen.
void Screen::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls() && FileTaker() != nullptr) {
        event->acceptProposedAction();
    }
}

// The taker is looked up again at drop time. The point is mapped into its widget and packed as
// 16-bit halves, so x = -5 becomes 0xFFFB. dropped lives on the stack; SendMessageW returns only
// after the handler, which is the only time its address is valid.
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
