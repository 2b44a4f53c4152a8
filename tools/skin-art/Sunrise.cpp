// "Sunrise": a warm, light card, taller than Midnight, with a large time, round transport keys
// and a big volume dial.
#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "Painting.h"
#include "SkinDesign.h"

namespace art {
namespace {

// Accent colour: the time text, the dial's last dot and the knob's outer shade.
const QColor kOrange(224, 110, 60);
// Dark colour for unlit icons, the title, the unlit thumb and the list mark.
const QColor kInk(98, 66, 44);

void RoundKey(QPainter& p, const QRect& r, Icon icon, bool lit) {
    // The half-pixel inset keeps the 1-pixel outline crisp and inside the key's rectangle.
    const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(f.topLeft(), f.bottomLeft());
    if (lit) {
        g.setColorAt(0, QColor(246, 150, 92));
        g.setColorAt(1, QColor(214, 96, 52));
        p.setPen(QPen(QColor(170, 70, 35), 1));
    } else {
        g.setColorAt(0, QColor(255, 252, 246));
        g.setColorAt(1, QColor(236, 220, 200));
        p.setPen(QPen(QColor(205, 175, 145), 1));
    }
    p.setBrush(g);
    p.drawEllipse(f);
    // The icon box is inset by 27% of the width on each side; a 24-pixel key (23 after the inset)
    // gets an icon box of about 10.6 pixels.
    const qreal inset = f.width() * 0.27;
    DrawIcon(p, icon, f.adjusted(inset, inset, -inset, -inset), lit ? QColor(255, 250, 240) : kInk);
}

void Dial(QPainter& p, QPoint c, int radius, int degStart, int degEnd) {
    // The gradient's centre sits 6 left and 8 above the dial's centre, so the face is lightest
    // toward the top left; the face reaches 9.5 beyond the ring radius.
    QRadialGradient face(QPointF(c) - QPointF(6, 8), radius + 14);
    face.setColorAt(0, QColor(255, 253, 248));
    face.setColorAt(1, QColor(233, 214, 190));
    p.setPen(QPen(QColor(205, 175, 145), 1));
    p.setBrush(face);
    p.drawEllipse(QPointF(c), radius + 9.5, radius + 9.5);
    const QRectF ring(c.x() - radius, c.y() - radius, 2.0 * radius, 2.0 * radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(222, 200, 176), 6, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock; -40 to 220
    // sweeps 260 degrees from lower right over the top to lower left.
    p.drawArc(ring, degStart * 16, (degEnd - degStart) * 16);
    // Dots along the arc, growing towards full volume.
    for (int i = 0; i <= 8; ++i) {
        // Dot 0 sits at degEnd (zero volume) and dot 8 at degStart (full volume); dot 4 is at 220
        // - 130 = 90 degrees, straight above the centre. Sine is negated because screen y grows
        // downward.
        const double a = (degEnd - (degEnd - degStart) * i / 8.0) * M_PI / 180.0;
        const QPointF at = QPointF(c) + QPointF(std::cos(a), -std::sin(a)) * (radius + 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 8 ? kOrange : QColor(200, 165, 130));
        // The dot radius grows from 0.8 to 1.76, and only the last dot is the accent colour.
        p.drawEllipse(at, 0.8 + i * 0.12, 0.8 + i * 0.12);
    }
    p.setPen(QPen(QColor(200, 165, 130), 1));
    p.setBrush(QColor(250, 240, 228));
    // The inner disc covers the centre, leaving the band between radius - 8.5 and radius + 9.5 as
    // the visible ring.
    p.drawEllipse(QPointF(c), radius - 8.5, radius - 8.5);
}

}  // namespace

SkinDesign Sunrise() {
    SkinDesign d;
    d.fileStem = "sunrise";
    d.title = "Sunrise";
    // The background image is made at this size, and paintItem's panel hard-codes 240 by 104, so
    // the two must change together.
    d.size = QSize(240, 104);
    d.buttons[Previous] = QRect(12, 72, 24, 24);
    d.buttons[Play] = QRect(42, 69, 30, 30);
    d.buttons[Pause] = QRect(78, 72, 24, 24);
    d.buttons[Stop] = QRect(108, 72, 24, 24);
    d.buttons[Next] = QRect(138, 72, 24, 24);
    d.buttons[Playlist] = QRect(174, 84, 56, 16);
    d.buttons[Track] = QRect(12, 58, 150, 6);
    // Only the sizes of Thumb and Knob matter here: their images are painted at these sizes and
    // placed in the atlas strip.
    d.buttons[Thumb] = QRect(0, 0, 8, 6);
    d.buttons[Knob] = QRect(0, 0, 12, 12);
    // 34 to 47 spans both bars: the left bar covers rows 34 to 38 and the right bar rows 42 to 46.
    d.buttons[Levels] = QRect(112, 34, 50, 13);  // both bars
    d.buttons[LeftBar] = QRect(112, 34, 50, 5);
    d.buttons[RightBar] = QRect(112, 42, 50, 5);
    d.titleFont = {QRect(12, 8, 150, 17), "DejaVu Sans", 9, kInk};
    d.time = {QRect(10, 28, 96, 24), "DejaVu Sans", 14, kOrange};
    d.dialCenter = QPoint(202, 44);
    d.dialRadius = 22;
    d.degStart = -40;
    d.degEnd = 220;
    d.peakLeft = QColor(240, 150, 70);
    d.peakRight = QColor(225, 95, 90);

    // The lambda copies d as it is now, so later changes to the returned design's placements do
    // not move what it paints.
    d.paintItem = [d](QPainter& p, int lit) {
        Panel(p, QRectF(0, 0, 240, 104), 12, QColor(255, 249, 239), QColor(241, 221, 196),
              QColor(214, 180, 146));
        // A soft sun in the corner behind the dial.
        QRadialGradient sun(QPointF(226, 8), 90);
        sun.setColorAt(0, QColor(255, 196, 120, 120));
        sun.setColorAt(1, QColor(255, 196, 120, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sun);
        // The glow is limited to a rounded shape 1 pixel inside the panel, with a radius of 11
        // against the panel's 12.
        p.drawRoundedRect(QRectF(1, 1, 238, 102), 11, 11);
        // Separator under the title.
        p.setPen(QPen(QColor(214, 180, 146), 1));
        // At y = 27.5 the 1-pixel line falls on row 27, between the title box (rows 8 to 24) and
        // the time box starting at 28.
        p.drawLine(QPointF(12, 27.5), QPointF(162, 27.5));
        // Meter labels: small L and R marks as bars' left ends.
        Groove(p, d.buttons[LeftBar], QColor(234, 214, 190), QColor(214, 186, 156));
        Groove(p, d.buttons[RightBar], QColor(234, 214, 190), QColor(214, 186, 156));
        Groove(p, d.buttons[Track], QColor(234, 214, 190), QColor(205, 172, 140));
        // Only the key whose id equals lit gets the lit look; with -1, none does.
        RoundKey(p, d.buttons[Previous], Icon::Previous, lit == Previous);
        RoundKey(p, d.buttons[Play], Icon::Play, lit == Play);
        RoundKey(p, d.buttons[Pause], Icon::Pause, lit == Pause);
        RoundKey(p, d.buttons[Stop], Icon::Stop, lit == Stop);
        RoundKey(p, d.buttons[Next], Icon::Next, lit == Next);
        // The playlist key: a pill with a list mark.
        const QRectF pl = QRectF(d.buttons[Playlist]).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(pl.topLeft(), pl.bottomLeft());
        g.setColorAt(0, QColor(255, 252, 246));
        g.setColorAt(1, QColor(236, 220, 200));
        p.setPen(QPen(QColor(205, 175, 145), 1));
        p.setBrush(g);
        p.drawRoundedRect(pl, 8, 8);
        // The list mark's 14 by 11 box is centred horizontally and sits 2 pixels below the pill's
        // top.
        DrawIcon(p, Icon::List, QRectF(pl.center().x() - 7, pl.top() + 2, 14, 11), kInk);
        // The dial is painted last, so it lies over the glow.
        Dial(p, d.dialCenter, d.dialRadius, d.degStart, d.degEnd);
    };
    // The thumb has no outline and is darker when on.
    d.paintThumb = [](QPainter& p, QSize s, bool on) {
        p.setPen(Qt::NoPen);
        p.setBrush(on ? QColor(170, 70, 35) : kInk);
        p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 2, 2);
    };
    d.paintKnob = [](QPainter& p, QSize s, bool on) {
        // The highlight sits at 35% of the width and height, matching the top-left light of the
        // dial.
        QRadialGradient g(QPointF(s.width() * 0.35, s.height() * 0.35), s.width() * 0.7);
        g.setColorAt(0, on ? QColor(255, 210, 160) : QColor(255, 190, 140));
        g.setColorAt(1, on ? QColor(200, 80, 40) : kOrange);
        p.setPen(QPen(QColor(170, 80, 40), 1));
        p.setBrush(g);
        // The half-pixel inset keeps the 1-pixel outline inside the image.
        p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    };
    return d;
}

}  // namespace art
