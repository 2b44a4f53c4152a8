/*
 * Lays out, measures and shapes DrawTextW text per font, and keeps the results. Get looks a key of
 * text, layout flags and width up in a map that points into a most-recently-used list. On a miss,
 * Make splits the text with LayOutLines, measures each line and, when the line qualifies, shapes
 * it once with QTextLayout into glyph runs. FontObject::Shaped creates a font's cache on first
 * use, exactly once even when threads race for it.
 */
#include "gfx/ShapedText.h"

#include <QTextLayout>

#include "gfx/GdiObjects.h"

namespace gfx::internal {
namespace {

// Right-to-left lines and lines holding C0 or C1 control characters are left to drawText; for
// example a tab kept because DT_EXPANDTABS was not set (0x09) sends its line there.
bool DrawnByRuns(const QString& line) {
    if (line.isRightToLeft()) return false;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return false;
    }
    return true;
}

}  // namespace

ShapedTextCache::ShapedTextCache(const QFont& font)
    : font_(font),
      metrics_(font),
      decorated_(font.underline() || font.strikeOut() || font.overline()),
      lineHeight_(metrics_.height()) {}

std::shared_ptr<const ShapedText> ShapedTextCache::Make(const QString& text, UINT format, int width) const {
    auto shaped = std::make_shared<ShapedText>();
    shaped->lineHeight = metrics_.height();
    shaped->ascent = metrics_.ascent();
    const QStringList lines = LayOutLines(text, format, metrics_, width);
    shaped->lines.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        ShapedLine out;
        out.text = line;
        out.width = metrics_.horizontalAdvance(line);
        // Decorated fonts never get runs, because the underline, strike-out or overline would be
        // lost when drawing glyph runs.
        if (!decorated_ && DrawnByRuns(line)) {
            QTextLayout layout(line, font_);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine textLine = layout.createLine();
            layout.endLayout();
            // An invalid line leaves shaped false, so DrawTextW falls back to drawText for it.
            if (textLine.isValid()) {
                out.runs = layout.glyphRuns();
                out.ascent = textLine.ascent();
                out.shaped = true;
            }
        }
        shaped->lines.push_back(std::move(out));
    }
    return shaped;
}

std::shared_ptr<const ShapedText> ShapedTextCache::Get(const QString& text, UINT format, int width) {
    Key key{text, format, width};
    std::lock_guard lock(mutex_);
    auto found = index_.find(key);
    if (found != index_.end()) {
        // A hit moves the node to the front without copying it, which keeps the back the least
        // recently used.
        recent_.splice(recent_.begin(), recent_, found->second);
        return found->second->second;
    }
    std::shared_ptr<const ShapedText> shaped = Make(text, format, width);
    recent_.emplace_front(key, shaped);
    index_.emplace(std::move(key), recent_.begin());
    // Evicting from the back holds the cache to kCapacity entries, and a caller still holding the
    // evicted shared_ptr keeps its copy alive.
    if (recent_.size() > kCapacity) {
        index_.erase(recent_.back().first);
        recent_.pop_back();
    }
    return shaped;
}

ShapedTextCache& FontObject::Shaped() {
    std::call_once(shapedOnce_, [this] { shaped_ = std::make_unique<ShapedTextCache>(font); });
    return *shaped_;
}

}  // namespace gfx::internal
