// Message boxes on the device screen: a modal box in the middle of the screen with the caption,
// the text and its buttons. The box runs a nested Qt loop in which posted messages, timers and
// painting go on, as the device's modal loop does.
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/msgbox.h"
#include "ui/MessagePump.h"
#include "ui/Screen.h"

namespace ui {
namespace {

struct ButtonSpec {
    const char* label;
    int id;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        case MB_YESNOCANCEL:
            return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
        case MB_YESNO:
            return {{"Yes", IDYES}, {"No", IDNO}};
        default:
            return {{"OK", IDOK}};
    }
}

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

int Present(const msgbox::Box& box) {
    Screen* screen = TheScreen();
    if (screen == nullptr) {
        return IDOK;
    }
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
    auto* message = new QLabel(QString::fromStdU16String(box.text), frame);
    message->setWordWrap(true);
    message->setContentsMargins(8, 6, 8, 6);
    QFont plain = message->font();
    plain.setPixelSize(12);
    message->setFont(plain);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QEventLoop loop;
    int answer = ButtonsOf(box.type).front().id;
    for (const ButtonSpec& spec : ButtonsOf(box.type)) {
        auto* button = new QPushButton(QString::fromLatin1(spec.label), frame);
        button->setFont(plain);
        const int id = spec.id;
        QObject::connect(button, &QPushButton::clicked, &loop, [&loop, &answer, id] {
            answer = id;
            loop.exit(0);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    const int width = screen->width() - 24;
    frame->setFixedWidth(width);
    frame->adjustSize();
    frame->move((screen->width() - width) / 2, (screen->height() - frame->height()) / 2);
    shade.show();
    shade.raise();
    ThePump()->RunLoop(loop);
    return answer;
}

}  // namespace

void InstallMessageBoxPresenter() {
    Initialize();
    msgbox::SetPresenter(Present);
}

}  // namespace ui
