// bench-player-floor: a minimal Qt Widgets program that shows one window painting one image with
// a line of text over it, prints "frame painted" once the first frame is drawn and ends. The
// time from starting it to that line is the floor the host's first skin frame is compared with.
//
// Usage: bench-player-floor IMAGE   (run with QT_QPA_PLATFORM=offscreen when headless)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "ProgramInfo.h"

namespace {

class Frame : public QWidget {
public:
    explicit Frame(const QImage& image) : image_(image) { setFixedSize(240, 320); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, width(), 40), Qt::AlignCenter, QStringLiteral("00:01:05 A title"));
        if (!painted_) {
            painted_ = true;
            std::printf("frame painted\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
    }

private:
    QImage image_;
    bool painted_ = false;
};

}  // namespace

constexpr char kUsage[] =
    "Usage: bench-player-floor IMAGE\n"
    "Shows one image and a line of text in a window and exits after the first frame: the floor\n"
    "that tools/bench-player/bench-player.sh measures the home screen's first frame against.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-player-floor", kUsage)) return 0;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: bench-player-floor IMAGE\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "bench-player-floor: cannot read %s\n", argv[1]);
        return 1;
    }
    Frame frame(image);
    frame.show();
    return app.exec();
}
