// Message boxes on the device screen: a modal box in the middle of the screen with the caption,
// the text and its buttons. The box runs a nested Qt loop in which posted messages, timers and
// painting go on, as the device's modal loop does. While it shows, no key or tap reaches any
// other window of the screen; Enter and Space press the focused button (the default one at
// first), Escape the box's cancel.
#include <QApplication>
#include <QEventLoop>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "platform/msgbox.h"
#include "ui/MessagePump.h"
#include "ui/Screen.h"

namespace ui {
namespace {

const char* LabelOf(int id) {
    switch (id) {
        case IDCANCEL:
            return "Cancel";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return "OK";
    }
}

// Room kept around the box, so that the dimmed screen shows it is a box over something.
constexpr int kMargin = 12;

// Dims the screen behind the box and takes every tap that misses it.
class Shade : public QWidget {
public:
    explicit Shade(QWidget* parent) : QWidget(parent) { setGeometry(parent->rect()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 64));
    }
};

// Keeps every key and stylus event of the application inside the box while it shows; answers
// the box's keys. Installed on the application, so it sees events before any window does; a
// box opened from this one's loop installs its own filter, which Qt asks first.
class Modality : public QObject {
public:
    Modality(QWidget* frame, std::vector<QPushButton*> buttons, std::vector<int> ids, int current, int escape,
             std::function<void(int)> answer)
        : frame_(frame),
          buttons_(std::move(buttons)),
          ids_(std::move(ids)),
          current_(current),
          escape_(escape),
          answer_(std::move(answer)) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                // Every key is the box's, wherever the desktop's focus happens to be (a window
                // without a window manager may have none): none reaches another window. The
                // desktop window passes keys on to its widgets, where they are taken.
                if (!object->isWidgetType()) return false;
                if (event->type() == QEvent::KeyPress) Key(static_cast<QKeyEvent*>(event));
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return object->isWidgetType() && !Inside(object);
            default:
                return false;
        }
    }

private:
    bool Inside(QObject* object) const {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr) return false;
        // The desktop window shows the screen through a graphics view: the view (and its
        // viewport) only carries the event on to the screen's widget, where it is looked at
        // again.
        if (qobject_cast<QGraphicsView*>(widget) != nullptr ||
            qobject_cast<QGraphicsView*>(widget->parentWidget()) != nullptr) {
            return true;
        }
        return frame_ && (widget == frame_ || frame_->isAncestorOf(widget));
    }

    void Key(QKeyEvent* event) {
        const int count = static_cast<int>(buttons_.size());
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                answer_(ids_[static_cast<std::size_t>(current_)]);
                break;
            case Qt::Key_Escape:
                answer_(escape_);
                break;
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Backtab:
            case Qt::Key_Right:
            case Qt::Key_Down:
            case Qt::Key_Tab: {
                const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up ||
                                  event->key() == Qt::Key_Backtab;
                // The focused button is kept here: with no active desktop window Qt reports no
                // focus at all.
                current_ = (current_ + (back ? count - 1 : 1)) % count;
                buttons_[static_cast<std::size_t>(current_)]->setFocus(Qt::TabFocusReason);
                break;
            }
            default:
                break;
        }
    }

    QPointer<QWidget> frame_;
    std::vector<QPushButton*> buttons_;
    std::vector<int> ids_;
    int current_;
    int escape_;
    std::function<void(int)> answer_;
};

// Path separators may break a line, so that a long path wraps instead of running off the box.
QString Breakable(const std::u16string& text) {
    QString out;
    for (QChar c : QString::fromStdU16String(text)) {
        out += c;
        if (c == QLatin1Char('\\') || c == QLatin1Char('/')) out += QChar(0x200B);
    }
    return out;
}

int Present(const msgbox::Box& box) {
    Screen* screen = TheScreen();
    if (screen == nullptr) {
        return msgbox::DefaultButton(box.type);
    }
    QPointer<QWidget> previousFocus =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : screen->focusWidget();
    Shade shade(screen);
    auto* frame = new QWidget(&shade);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 6);
    auto* caption = new QLabel(QString::fromStdU16String(box.caption), frame);
    caption->setAutoFillBackground(true);
    QPalette capPal = caption->palette();
    capPal.setColor(QPalette::Window, QColor(16, 52, 140));
    capPal.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(capPal);
    caption->setContentsMargins(6, 3, 6, 3);
    QFont bold = caption->font();
    bold.setPixelSize(12);
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    auto* message = new QLabel(Breakable(box.text));
    message->setObjectName(QStringLiteral("text"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setContentsMargins(8, 6, 8, 6);
    QFont plain = message->font();
    plain.setPixelSize(12);
    message->setFont(plain);
    // The text scrolls only when the box, grown to fit it, would not fit on the screen.
    auto* scroller = new QScrollArea(frame);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidget(message);
    scroller->viewport()->setAutoFillBackground(false);
    message->setAutoFillBackground(false);
    layout->addWidget(scroller);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QEventLoop loop;
    const std::vector<int> ids = msgbox::ButtonsOf(box.type);
    const int defaultId = msgbox::DefaultButton(box.type);
    int answer = defaultId;
    auto finish = [&loop, &answer](int id) {
        answer = id;
        loop.exit(0);
    };
    std::vector<QPushButton*> buttons;
    QPushButton* defaultButton = nullptr;
    for (int id : ids) {
        auto* button = new QPushButton(QString::fromLatin1(LabelOf(id)), frame);
        button->setFont(plain);
        button->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(button, &QPushButton::clicked, &loop, [finish, id] { finish(id); });
        row->addWidget(button);
        buttons.push_back(button);
        if (id == defaultId) defaultButton = button;
    }
    row->addStretch(1);
    layout->addLayout(row);

    const int width = screen->width() - 2 * kMargin;
    frame->setFixedWidth(width);
    const int textWidth = width - scroller->contentsMargins().left() - scroller->contentsMargins().right();
    const int textHeight = message->heightForWidth(textWidth);
    const int chrome = caption->sizeHint().height() + row->sizeHint().height() + layout->spacing() * 2 +
                       layout->contentsMargins().top() + layout->contentsMargins().bottom();
    const int room = std::max(40, screen->height() - 2 * kMargin - chrome);
    if (textHeight > room) {
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        const int narrower = textWidth - scroller->verticalScrollBar()->sizeHint().width();
        message->setFixedWidth(narrower);
        scroller->setFixedHeight(room);
    } else {
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setFixedHeight(textHeight);
    }
    frame->setFixedHeight(chrome + scroller->height());
    frame->move((screen->width() - width) / 2, (screen->height() - frame->height()) / 2);

    const auto defaultAt = std::find(ids.begin(), ids.end(), defaultId) - ids.begin();
    Modality modality(frame, buttons, ids, static_cast<int>(defaultAt), msgbox::EscapeButton(box.type),
                      finish);
    qApp->installEventFilter(&modality);
    shade.show();
    shade.raise();
    if (defaultButton != nullptr) defaultButton->setFocus(Qt::OtherFocusReason);
    ThePump()->RunLoop(loop);
    qApp->removeEventFilter(&modality);
    shade.hide();
    if (previousFocus) previousFocus->setFocus(Qt::OtherFocusReason);
    return answer;
}

}  // namespace

void InstallMessageBoxPresenter() {
    Initialize();
    msgbox::SetPresenter(Present);
}

}  // namespace ui
