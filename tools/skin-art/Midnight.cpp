// "Midnight": a dark glass strip for the 240-pixel-wide home screen, with a blue display,
// thin level meters, a progress groove, five transport keys and a volume dial.
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "Painting.h"
#include "SkinDesign.h"

namespace art {
namespace {

const QColor kCyan(90, 210, 255);
const QColor kIconRest(143, 163, 189);

// A lit key has an accent-tinted panel, a glow and a lighter icon. An unlit key has a neutral
// panel with a faint highlight line along its top and the icon in the rest colour. Both inset the
// icon by 4 pixels left and right and 3 top and bottom.
void Key(QPainter& p, const QRect& r, Icon icon, bool lit, const QColor& accent) {
    const QRectF f(r);
    if (lit) {
        Panel(p, f, 4, accent.darker(260), accent.darker(380), accent);
        Glow(p, f.adjusted(2, 2, -2, -2), accent);
        DrawIcon(p, icon, f.adjusted(4, 3, -4, -3), accent.lighter(130));
    } else {
        Panel(p, f, 4, QColor(40, 52, 70), QColor(22, 29, 40), QColor(52, 67, 90));
        p.setPen(QPen(QColor(255, 255, 255, 28), 1));
        p.drawLine(QPointF(f.left() + 4, f.top() + 1.5), QPointF(f.right() - 4, f.top() + 1.5));
        DrawIcon(p, icon, f.adjusted(4, 3, -4, -3), kIconRest);
    }
}

// Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock. With -45
// and 225, the arc starts at -720 and spans 4320, which is 270 degrees through the top. The face
// reaches 8.5 pixels beyond the arc's radius.
void Dial(QPainter& p, QPoint c, int radius, int degStart, int degEnd) {
    QRadialGradient face(c, radius + 8);
    face.setColorAt(0, QColor(30, 40, 56));
    face.setColorAt(1, QColor(12, 17, 24));
    p.setPen(QPen(QColor(52, 67, 90), 1));
    p.setBrush(face);
    p.drawEllipse(QPointF(c), radius + 8.5, radius + 8.5);
    // The knob's path: an arc from the zero end to the full end, brighter towards full.
    const QRectF ring(c.x() - radius, c.y() - radius, 2.0 * radius, 2.0 * radius);
    p.setBrush(Qt::NoBrush);
    // The same arc is drawn twice, a wide dark stroke and then a narrow blue one on top, so it
    // looks like a lit line in a groove.
    p.setPen(QPen(QColor(8, 12, 18), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, degStart * 16, (degEnd - degStart) * 16);
    p.setPen(QPen(QColor(40, 90, 120), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, degStart * 16, (degEnd - degStart) * 16);
    // Ticks outside the arc every 27 degrees.
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks, stepping from degEnd down to degStart. With 225 and -45, each step is 27
        // degrees, and ticks 0, 5 and 10 land at 225, 90 and -45, drawn in cyan. The sine is
        // negated because screen y grows downwards.
        const double a = (degEnd - (degEnd - degStart) * i / 10.0) * M_PI / 180.0;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.setPen(QPen(i % 5 == 0 ? kCyan : QColor(70, 100, 130), 1));
        p.drawLine(QPointF(c) + dir * (radius + 4.0), QPointF(c) + dir * (radius + 6.5));
    }
    // A speaker mark in the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 95, 125));
    // A speaker box and cone centred on the dial, with a sound arc from -60 to +60 degrees on its
    // right.
    QPainterPath speaker;
    speaker.moveTo(c.x() - 6, c.y() - 2.5);
    speaker.lineTo(c.x() - 3, c.y() - 2.5);
    speaker.lineTo(c.x() + 1, c.y() - 6);
    speaker.lineTo(c.x() + 1, c.y() + 6);
    speaker.lineTo(c.x() - 3, c.y() + 2.5);
    speaker.lineTo(c.x() - 6, c.y() + 2.5);
    speaker.closeSubpath();
    p.drawPath(speaker);
    p.setPen(QPen(QColor(70, 95, 125), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - 2, c.y() - 4, 7, 8), -60 * 16, 120 * 16);
}

}  // namespace

// All rectangles are in pixels of the 240 x 80 item. The five transport keys are 28 x 15 on a
// 32-pixel pitch from x 8, all at y 62. Thumb and Knob give only sizes, at the origin.
SkinDesign Midnight() {
    SkinDesign d;
    d.fileStem = "midnight";
    d.title = "Midnight";
    d.size = QSize(240, 80);
    d.buttons[Previous] = QRect(8, 62, 28, 15);
    d.buttons[Play] = QRect(40, 62, 28, 15);
    d.buttons[Pause] = QRect(72, 62, 28, 15);
    d.buttons[Stop] = QRect(104, 62, 28, 15);
    d.buttons[Next] = QRect(136, 62, 28, 15);
    d.buttons[Playlist] = QRect(208, 62, 26, 15);
    d.buttons[Track] = QRect(8, 52, 156, 6);
    d.buttons[Thumb] = QRect(0, 0, 10, 6);
    d.buttons[Knob] = QRect(0, 0, 9, 9);
    // Levels covers y 42 to 49. The left bar takes 42 to 45 and the right bar 46 to 49, with no
    // gap between them.
    d.buttons[Levels] = QRect(8, 42, 156, 7);  // both bars
    d.buttons[LeftBar] = QRect(8, 42, 156, 3);
    d.buttons[RightBar] = QRect(8, 46, 156, 3);
    d.titleFont = {QRect(12, 8, 148, 15), "DejaVu Sans", 8, QColor(180, 232, 255)};
    d.time = {QRect(12, 23, 148, 14), "DejaVu Sans Mono", 9, kCyan};
    // The face radius is 17 + 8.5 = 25.5, so it spans x 176.5 to 227.5 and y 6.5 to 57.5, inside
    // the 240 x 80 item.
    d.dialCenter = QPoint(202, 32);
    d.dialRadius = 17;
    d.degStart = -45;
    d.degEnd = 225;
    d.peakLeft = QColor(110, 230, 160);
    d.peakRight = QColor(110, 200, 255);

    // The lambda copies d as it stands here, with all the geometry set above; changes to the
    // returned design do not reach this copy. lit is compared with button indices, and the
    // playlist key is always drawn unlit.
    d.paintItem = [d](QPainter& p, int lit) {
        Panel(p, QRectF(0, 0, 240, 80), 9, QColor(31, 41, 57), QColor(12, 17, 25), QColor(60, 78, 104));
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.drawLine(QPointF(10, 1.5), QPointF(230, 1.5));
        // The display with title and time.
        Panel(p, QRectF(6, 5, 160, 35), 4, QColor(9, 34, 50), QColor(5, 20, 31), QColor(30, 74, 94));
        p.setPen(QPen(QColor(120, 200, 255, 30), 1));
        p.drawLine(QPointF(10, 22.5), QPointF(162, 22.5));
        // Meters, the progress groove, keys and dial.
        Groove(p, d.buttons[LeftBar], QColor(6, 10, 15), QColor(28, 38, 52));
        Groove(p, d.buttons[RightBar], QColor(6, 10, 15), QColor(28, 38, 52));
        Groove(p, d.buttons[Track], QColor(6, 10, 15), QColor(36, 50, 68));
        Key(p, d.buttons[Previous], Icon::Previous, lit == Previous, QColor(230, 240, 255));
        Key(p, d.buttons[Play], Icon::Play, lit == Play, QColor(110, 230, 160));
        Key(p, d.buttons[Pause], Icon::Pause, lit == Pause, QColor(255, 200, 90));
        Key(p, d.buttons[Stop], Icon::Stop, lit == Stop, kCyan);
        Key(p, d.buttons[Next], Icon::Next, lit == Next, QColor(230, 240, 255));
        Key(p, d.buttons[Playlist], Icon::List, false, kCyan);
        Dial(p, d.dialCenter, d.dialRadius, d.degStart, d.degEnd);
    };
    // The half-pixel inset centres the 1-pixel outline on the thumb's edge pixels. Pressed is
    // amber, rest is near white.
    d.paintThumb = [](QPainter& p, QSize s, bool on) {
        const QColor c = on ? QColor(255, 200, 90) : QColor(235, 245, 255);
        p.setPen(QPen(c.darker(160), 1));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 2, 2);
    };
    d.paintKnob = [](QPainter& p, QSize s, bool on) {
        const QColor c = on ? QColor(255, 200, 90) : QColor(200, 240, 255);
        // The gradient's centre at 40% of the size places a white highlight up and to the left of
        // centre.
        QRadialGradient g(QPointF(s.width() * 0.4, s.height() * 0.4), s.width() * 0.6);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, c);
        p.setPen(QPen(c.darker(200), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    };
    return d;
}

}  // namespace art
