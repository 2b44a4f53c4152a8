// Fonts from LOGFONTW records, and text drawing and measuring with the device's DrawTextW
// flags. Qt's font matching (fontconfig underneath) stands in for the device's font mapper.
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "gfx/DeviceContext.h"
#include "gfx/GdiObjects.h"
#include "gfx/GfxInternal.h"
#include "gfx/ShapedText.h"
#include "gfx/TextLayout.h"

namespace gfx::internal {

// Maps a LOGFONTW to a QFont: the family hint comes from the pitch-and-family byte, then the face,
// pixel size, weight, style and antialiasing.
QFont MakeQFont(const LOGFONTW& lf) {
    int faceLength = 0;
    // The face array need not be nul-terminated, so the scan stops at LF_FACESIZE.
    while (faceLength < LF_FACESIZE && lf.lfFaceName[faceLength] != 0) {
        ++faceLength;
    }
    const QString face = QString::fromUtf16(lf.lfFaceName, faceLength);
    QFont font;
    // The family is the high nibble; every family except roman and modern falls back to sans
    // serif.
    const BYTE family = lf.lfPitchAndFamily & 0xF0;
    font.setStyleHint(family == FF_ROMAN    ? QFont::Serif
                      : family == FF_MODERN ? QFont::Monospace
                                            : QFont::SansSerif);
    if (!face.isEmpty()) {
        font.setFamilies({face});
    } else {
        font.setFamilies({QStringLiteral("DejaVu Sans")});
    }
    long long height = lf.lfHeight;
    // A height of 0 takes the default size, and a negative height is the em size itself.
    long long pixels = height == 0 ? kDefaultFontPixels : (height < 0 ? -height : height);
    pixels = std::clamp<long long>(pixels, 1, kMaxFontPixels);
    font.setPixelSize(int(pixels));
    if (height > 0) {
        // A positive height is the cell (ascent + descent): shrink the em to fit it.
        const int cell = QFontMetrics(font).height();
        if (cell > pixels) {
            // Worked example: lfHeight 20 whose font reports a cell of 23 gives 20*20/23 = 17
            // pixels, so the cell comes close to 20.
            font.setPixelSize(int(std::max<long long>(1, pixels * pixels / cell)));
        }
    }
    // A weight of 0 or less means normal, and any other weight is forced into 100..900; for
    // example, 1000 becomes 900.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias
                                                                 : QFont::PreferAntialias);
    return font;
}

// Each '&' is dropped and the character after it is kept as is, so "&&Save" becomes "&Save". A
// lone '&' at the end disappears.
QString StripPrefixes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            ++i;
            if (i >= text.size()) {
                break;
            }
        }
        out.append(text[i]);
    }
    return out;
}

namespace {

// Breaks one paragraph into lines no wider than width, between words where it can.
void WrapParagraph(const QString& paragraph, const QFontMetrics& fm, int width, QStringList& lines) {
    // Splitting on single spaces keeps runs of spaces as empty words. The first word of a line is
    // always taken, so a word wider than width gets a line of its own.
    const QStringList words = paragraph.split(u' ');
    QString line;
    for (const QString& word : words) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (line.isEmpty() || fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
        } else {
            lines.append(line);
            line = word;
        }
    }
    lines.append(line);
}

}  // namespace

// The text is taken by value because tab expansion and elision change this copy.
QStringList LayOutLines(QString text, UINT format, const QFontMetrics& fm, int width) {
    if (format & DT_EXPANDTABS) {
        // Each tab becomes eight spaces, with no tab stops.
        text.replace(u'\t', QStringLiteral("        "));
    }
    if (format & DT_SINGLELINE) {
        if ((format & DT_END_ELLIPSIS) && fm.horizontalAdvance(text) > width) {
            // A negative width is passed as 0, which elides to the ellipsis alone.
            text = fm.elidedText(text, Qt::ElideRight, std::max(width, 0));
        }
        return {text};
    }
    QStringList lines;
    // Each newline starts a paragraph, and CR LF endings lose their CR.
    for (QString paragraph : text.split(u'\n')) {
        if (paragraph.endsWith(u'\r')) {
            paragraph.chop(1);
        }
        if (format & DT_WORDBREAK) {
            WrapParagraph(paragraph, fm, width, lines);
        } else {
            lines.append(paragraph);
        }
    }
    return lines;
}

}  // namespace gfx::internal

namespace {

// Whether any pixel of rect lies inside what drawing on dc may touch.
bool ReachesDrawableArea(PlatformDC& dc, const RECT& rect) {
    // rect is half-open (right and bottom excluded) while QRect's right() and bottom() are
    // inclusive, which explains the mix of <= and >. The long long casts keep the comparisons from
    // overflowing.
    const QRect area = gfx::internal::DrawableArea(dc);
    return !area.isEmpty() && rect.left < rect.right && rect.top < rect.bottom &&
           (long long)rect.left <= area.right() && (long long)rect.right > area.left() &&
           (long long)rect.top <= area.bottom() && (long long)rect.bottom > area.top();
}

}  // namespace

using namespace gfx::internal;

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (logFont == nullptr) {
        return nullptr;
    }
    // Fonts need the Qt application, so it must exist before the QFont is built.
    EnsureGuiApplication();
    return AddFont(*logFont, MakeQFont(*logFont));
}

// Returns the height of the laid-out text (lines times line height), or 0 for a bad context, text
// or rect.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    PlatformDC* d = FindDC(dc);
    if (d == nullptr || text == nullptr || rect == nullptr) {
        return 0;
    }
    std::size_t length = 0;
    // A negative count means the text is nul-terminated.
    if (count < 0) {
        while (text[length] != 0) {
            ++length;
        }
    } else {
        length = std::size_t(count);
    }
    QString s = QString::fromUtf16(text, qsizetype(length));
    // The prefixes are stripped before layout, so the cache key and the measured widths are those
    // of the visible text.
    if (!(format & DT_NOPREFIX)) {
        s = StripPrefixes(s);
    }
    FontObject* fontObject = CurrentFont(*d);
    ShapedTextCache& cache = fontObject->Shaped();
    const long long rectWidth = (long long)rect->right - rect->left;
    const long long rectHeight = (long long)rect->bottom - rect->top;
    if (!(format & (DT_CALCRECT | DT_NOCLIP | DT_WORDBREAK)) && !ReachesDrawableArea(*d, *rect)) {
        // Clipped away (a paint of another part of the window): nothing to lay out or shape.
        // Without word breaks the lines are known without measuring.
        const long long lines = (format & DT_SINGLELINE) ? 1 : s.count(u'\n') + 1;
        return int(std::min<long long>(lines * cache.LineHeight(), INT32_MAX));
    }
    // The width is limited to 0..2^20 so the key and the layout always get a sane int.
    const int layoutWidth = int(std::clamp<long long>(rectWidth, 0, 1 << 20));
    // Only the flags that change the lines take part in the cache's key.
    const UINT layoutFlags = format & (DT_SINGLELINE | DT_END_ELLIPSIS | DT_WORDBREAK | DT_EXPANDTABS);
    const std::shared_ptr<const ShapedText> shaped = cache.Get(s, layoutFlags, layoutWidth);
    const std::vector<ShapedLine>& lines = shaped->lines;
    const int lineHeight = shaped->lineHeight;
    const int total = lineHeight * int(lines.size());

    // DT_CALCRECT only measures: right and bottom are set from the widest line and the total
    // height, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const ShapedLine& line : lines) {
            widest = std::max(widest, line.width);
        }
        rect->right = LONG(std::min<long long>((long long)rect->left + widest, INT32_MAX));
        rect->bottom = LONG(std::min<long long>((long long)rect->top + total, INT32_MAX));
        return total;
    }

    QImage* surface = SurfaceOf(*d);
    if (surface == nullptr) {
        return total;
    }
    QRect clip = DrawableArea(*d);
    // The box coordinates are limited to ±2^20 so the int QRect cannot overflow.
    const QRect box(QPoint(int(std::clamp<long long>(rect->left, -(1 << 20), 1 << 20)),
                           int(std::clamp<long long>(rect->top, -(1 << 20), 1 << 20))),
                    QSize(int(std::clamp<long long>(rectWidth, 0, 1 << 20)),
                          int(std::clamp<long long>(rectHeight, 0, 1 << 20))));
    if (!(format & DT_NOCLIP)) {
        clip = clip.intersected(box);
    }
    if (clip.isEmpty()) {
        return total;
    }
    long long top = box.top();
    // Vertical centring and bottom alignment apply only to a single line; other text always starts
    // at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            top = box.top() + (box.height() - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            top = (long long)box.top() + box.height() - lineHeight;
        }
    }

    QPainter painter(surface);
    painter.setClipRect(clip);
    painter.setFont(fontObject->font);
    painter.setPen(QColor(GetRValue(d->textColor), GetGValue(d->textColor), GetBValue(d->textColor)));
    const QColor background(GetRValue(d->bkColor), GetGValue(d->bkColor), GetBValue(d->bkColor));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ShapedLine& line = lines[i];
        const int w = line.width;
        long long x = box.left();
        if (format & DT_CENTER) {
            x = box.left() + (box.width() - w) / 2;
        } else if (format & DT_RIGHT) {
            x = (long long)box.left() + box.width() - w;
        }
        const long long y = top + (long long)i * lineHeight;
        // The opaque background covers each line's own width and height, not the whole box.
        if (d->bkMode == OPAQUE) {
            painter.fillRect(QRect(int(x), int(y), w, lineHeight), background);
        }
        const double baseline = double(y + shaped->ascent);
        // Shaped runs are placed at the baseline minus the line's own ascent, which gives the same
        // pixels drawText gives at the baseline.
        if (line.shaped) {
            for (const QGlyphRun& run : line.runs) {
                painter.drawGlyphRun(QPointF(double(x), baseline - line.ascent), run);
            }
        } else {
            painter.drawText(QPointF(double(x), baseline), line.text);
        }
    }
    return total;
}

// Measures directly with the font's metrics, without the cache and without stripping prefixes; a
// negative count is refused rather than read as nul-terminated.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    PlatformDC* d = FindDC(dc);
    if (d == nullptr || text == nullptr || size == nullptr || count < 0) {
        return FALSE;
    }
    const QFontMetrics fm(CurrentFont(*d)->font);
    const QString s = QString::fromUtf16(text, count);
    size->cx = fm.horizontalAdvance(s);
    size->cy = fm.height();
    return TRUE;
}
