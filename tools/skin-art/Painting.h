// Drawing pieces shared by the skins: panels, grooves and transport icons.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace art {

enum class Icon { Play, Pause, Stop, Previous, Next, List };

void Panel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom,
           const QColor& border);
void Groove(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge);
void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color);
// A soft glow of colour around a rectangle's centre.
void Glow(QPainter& p, const QRectF& r, const QColor& color);

}  // namespace art
