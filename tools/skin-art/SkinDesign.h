// A skin as the art tool describes it: where everything sits on the item, the fonts, colours
// and dial, and the painters of the item and of the moving images.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>

namespace art {

// Element ids of the skin format.
enum Id { Play = 0, Stop, Pause, Previous, Next, Thumb, Knob, Playlist, Track, Levels, LeftBar, RightBar };

struct FontSpec {
    QRect rect;
    QString face;
    int points = 8;
    QColor color;
};

struct SkinDesign {
    QString fileStem;  // "midnight": midnight.xml and midnight.bmp
    QString title;
    QSize size;
    QRect buttons[12];  // placement of each element (tap area the same)
    FontSpec time;
    FontSpec titleFont;
    QPoint dialCenter;
    int dialRadius = 0;
    int degStart = 0;  // knob at full volume
    int degEnd = 0;    // knob at zero volume
    QColor peakLeft;
    QColor peakRight;
    // Paints the whole item; `lit` is the element drawn in its "on" look, or -1.
    std::function<void(QPainter&, int lit)> paintItem;
    // Paints a thumb or knob image (size of its placement) on a transparent image.
    std::function<void(QPainter&, QSize, bool on)> paintThumb;
    std::function<void(QPainter&, QSize, bool on)> paintKnob;
};

SkinDesign Midnight();
SkinDesign Sunrise();

// Writes stem.xml and stem.bmp into folder; on a write error, returns the file's path and the
// reason ("FILE: REASON"), else an empty string.
QString WriteSkin(const SkinDesign& design, const QString& folder);

}  // namespace art
