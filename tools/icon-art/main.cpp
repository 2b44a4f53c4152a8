// icon-art: paints the player's icon as PNG files of the sizes the desktop asks for, from the
// same shapes as data/desktop/tovrel-player.svg (a 128 x 128 design scaled to each size).
// Usage: icon-art OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/apps/tovrel-player.png
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <cstdlib>

#include "ProgramInfo.h"

namespace {

QImage Paint(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    QLinearGradient tile(0, 8, 0, 120);
    tile.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    tile.setColorAt(1, QColor(0x10, 0x34, 0x8c));
    p.setPen(QPen(QColor(0x0b, 0x24, 0x66), 3));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(40, 34), QPointF(40, 94), QPointF(90, 64)}));
    p.setBrush(QColor(0x7f, 0xd3, 0xff));
    p.drawRoundedRect(QRectF(96, 70, 8, 28), 2, 2);
    p.drawRoundedRect(QRectF(24, 104, 80, 4), 2, 2);
    p.setBrush(QColor(0xc8, 0xf0, 0xff));
    p.drawRoundedRect(QRectF(96, 50, 8, 16), 2, 2);
    return image;
}

}  // namespace

constexpr char kUsage[] =
    "Usage: icon-art OUT_DIR SIZE...\n"
    "Paints the player's icon as OUT_DIR/SIZExSIZE/apps/tovrel-player.png for each size (8 to\n"
    "1024), off-screen.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "icon-art", kUsage)) return 0;
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon-art OUT_DIR SIZE...\n");
        return 2;
    }
    // Painting into images needs no screen; without an application object Qt needs none either.
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "icon-art: bad size %s\n", argv[i]);
            return 2;
        }
        const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
        if (!QDir().mkpath(folder) || !Paint(size).save(folder + "/tovrel-player.png")) {
            std::fprintf(stderr, "icon-art: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
