/*
 * Drawing helpers that the skin designs call with their own QPainter: gradient panels, grooves
 * with a one-pixel edge, transport icons scaled to a box, and a radial glow. Each helper sets the
 * painter's pen and brush itself and leaves them changed, so code that draws afterwards must set
 * its own. Icon shapes are measured as fractions of the box's shorter side around its centre, so
 * one layout fits any box size.
 */
#include "Painting.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace art {

void Panel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom,
           const QColor& border) {
    // The gradient runs straight down the rectangle, from top at its upper edge to bottom at its
    // lower edge.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(g);
    // Pulling the rectangle in by half a pixel puts the 1-pixel border on pixel centres, so it
    // stays crisp and inside r instead of straddling its edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void Groove(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge) {
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    // The edge is drawn one pixel larger on every side and the fill is then drawn over it, which
    // leaves a 1-pixel frame outside r; a groove therefore covers one pixel beyond its rectangle.
    p.drawRect(r.adjusted(-1, -1, 1, 1));
    p.setBrush(fill);
    p.drawRect(r);
}

void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color) {
    // All sizes scale with s, the shorter side; for a 24x24 box, Play's triangle starts 6.72 left
    // of centre and is 14.88 wide and 16.32 tall.
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Draws a triangle centred vertically on the box, spanning left to left + width, with its
    // point at the right end when right is true and at the left end otherwise.
    auto triangle = [&](qreal left, qreal width, qreal height, bool right) {
        QPainterPath path;
        const qreal top = c.y() - height / 2, bottom = c.y() + height / 2;
        if (right) {
            path.moveTo(left, top);
            path.lineTo(left + width, c.y());
            path.lineTo(left, bottom);
        } else {
            path.moveTo(left + width, top);
            path.lineTo(left, c.y());
            path.lineTo(left + width, bottom);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (icon) {
        case Icon::Play:
            triangle(c.x() - s * 0.28, s * 0.62, s * 0.68, true);
            break;
        case Icon::Pause:
            p.drawRoundedRect(QRectF(c.x() - s * 0.30, c.y() - s * 0.32, s * 0.22, s * 0.64), 1, 1);
            p.drawRoundedRect(QRectF(c.x() + s * 0.08, c.y() - s * 0.32, s * 0.22, s * 0.64), 1, 1);
            break;
        case Icon::Stop:
            p.drawRoundedRect(QRectF(c.x() - s * 0.29, c.y() - s * 0.29, s * 0.58, s * 0.58), 1.5, 1.5);
            break;
        case Icon::Previous:
            // The bar spans -0.40s to -0.28s, the first triangle starts where the bar ends, and
            // the second runs from +0.04s to +0.38s.
            p.drawRect(QRectF(c.x() - s * 0.40, c.y() - s * 0.30, s * 0.12, s * 0.60));
            triangle(c.x() - s * 0.28, s * 0.34, s * 0.60, false);
            triangle(c.x() + s * 0.04, s * 0.34, s * 0.60, false);
            break;
        case Icon::Next:
            // Mirror image of Previous: two right-pointing triangles, then the bar from +0.28s to
            // +0.40s.
            triangle(c.x() - s * 0.38, s * 0.34, s * 0.60, true);
            triangle(c.x() - s * 0.06, s * 0.34, s * 0.60, true);
            p.drawRect(QRectF(c.x() + s * 0.28, c.y() - s * 0.30, s * 0.12, s * 0.60));
            break;
        case Icon::List:
            // Three rows at -0.28s, 0 and +0.28s from the centre, each a dot followed by a bar.
            for (int i = -1; i <= 1; ++i) {
                const qreal y = c.y() + i * s * 0.28;
                p.drawEllipse(QPointF(c.x() - s * 0.34, y), s * 0.07, s * 0.07);
                p.drawRoundedRect(QRectF(c.x() - s * 0.20, y - s * 0.06, s * 0.58, s * 0.12), 1, 1);
            }
            break;
    }
}

void Glow(QPainter& p, const QRectF& r, const QColor& color) {
    // The radius is 0.6 of the longer side; the colour's own alpha is replaced, fading from 150 at
    // the centre to 0 at the radius, and the corners beyond it stay clear.
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.6);
    QColor inner = color, outer = color;
    inner.setAlpha(150);
    outer.setAlpha(0);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
}

}  // namespace art
