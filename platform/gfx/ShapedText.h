// Text laid out and shaped with one font, kept between frames: the item redraws the same title
// and time many times over, and shaping (and measuring) them afresh each time was most of the
// cost of a frame. Internal to platform/gfx; each FontObject owns one cache.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QStringList>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gfx.h"

namespace gfx::internal {

struct ShapedLine {
    QString text;
    int width = 0;  // QFontMetrics::horizontalAdvance, as DrawTextW aligns by it
    // Glyphs positioned from the line's origin, one run per font used. Drawn at the baseline
    // minus `ascent`, they give the very pixels QPainter::drawText gives at the baseline.
    // Empty with `shaped` false: the line is drawn by drawText (decorated fonts, right-to-left
    // text and control characters, whose drawing the runs do not reproduce exactly).
    QList<QGlyphRun> runs;
    qreal ascent = 0;
    bool shaped = false;
};

struct ShapedText {
    std::vector<ShapedLine> lines;
    int lineHeight = 0;  // the font's height and ascent
    int ascent = 0;
};

class ShapedTextCache {
public:
    // Entries kept per font: a scrolling title shows every suffix of itself in turn.
    static constexpr std::size_t kCapacity = 160;

    explicit ShapedTextCache(const QFont& font);
    ShapedTextCache(const ShapedTextCache&) = delete;
    ShapedTextCache& operator=(const ShapedTextCache&) = delete;

    // The lines of text for DrawTextW's format and layout width (see LayOutLines in Text.cpp),
    // measured and shaped. Any thread (one at a time shapes); the result stays valid while the
    // caller holds it.
    std::shared_ptr<const ShapedText> Get(const QString& text, UINT format, int width);
    // The height of one line (ShapedText::lineHeight), without laying anything out.
    int LineHeight() const { return lineHeight_; }

private:
    struct Key {
        QString text;
        UINT format;
        int width;
        bool operator==(const Key& o) const {
            return format == o.format && width == o.width && text == o.text;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return qHash(k.text) ^ (std::size_t(k.format) << 1) ^ (std::size_t(k.width) << 33);
        }
    };
    using Entry = std::pair<Key, std::shared_ptr<const ShapedText>>;

    // With mutex_ held: Qt's metrics and layouts are not to be shared between threads at once.
    std::shared_ptr<const ShapedText> Make(const QString& text, UINT format, int width) const;

    const QFont font_;
    const QFontMetrics metrics_;
    const bool decorated_;
    const int lineHeight_;
    std::mutex mutex_;         // guards everything here
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

// Lines of DrawTextW's layout: tabs expanded, single line (with its ellipsis) or paragraphs,
// broken between words when asked. Defined in Text.cpp.
QStringList LayOutLines(QString text, UINT format, const QFontMetrics& fm, int width);

}  // namespace gfx::internal
