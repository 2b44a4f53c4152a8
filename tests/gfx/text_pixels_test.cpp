// DrawTextW keeps the text it shaped for the next frames: what it draws, the first time and
// from its cache, is pixel for pixel what Qt's own text drawing gives for the same font.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <string>

#include "GfxTestSupport.h"

using gfxtest::Canvas;

namespace {

// Canvas and reference image share this size, and DifferingPixels compares all of it.
constexpr int kWidth = 240, kHeight = 60;
const COLORREF kBack = RGB(20, 40, 90);
const COLORREF kInk = RGB(250, 200, 10);

// One font to try: pixel height, weight, underline, and whether edges are smoothed.
struct FontCase {
    int pixels;
    LONG weight;
    bool underline;
    bool antialiased;
};

LOGFONTW MakeLogFont(const FontCase& f) {
    LOGFONTW lf{};
    // A negative height asks for the character height in pixels, matched in Reference by
    // setPixelSize.
    lf.lfHeight = -f.pixels;
    lf.lfWeight = f.weight;
    lf.lfUnderline = f.underline ? 1 : 0;
    lf.lfQuality = f.antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    const std::u16string face = u"DejaVu Sans";
    // Copies the name without a terminator; the zeroed record supplies one, since the name is
    // shorter than lfFaceName.
    face.copy(lf.lfFaceName, face.size());
    return lf;
}

// The same font as the platform makes from the record, drawn by QPainter::drawText.
QImage Reference(const FontCase& f, const QString& text, const RECT& r, UINT format) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPixelSize(f.pixels);
    // The LOGFONT weight number is passed to Qt unchanged.
    font.setWeight(QFont::Weight(f.weight));
    font.setUnderline(f.underline);
    font.setStyleStrategy(f.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    const QFontMetrics fm(font);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(kBack), GetGValue(kBack), GetBValue(kBack)));
    QPainter painter(&image);
    // Clips to the drawing rectangle, as DrawTextW does without DT_NOCLIP.
    painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    painter.setFont(font);
    painter.setPen(QColor(GetRValue(kInk), GetGValue(kInk), GetBValue(kInk)));
    const int w = fm.horizontalAdvance(text);
    int x = r.left;
    // With the area at 6..230 and a text 100 pixels wide, centring gives x = 6 + (224 - 100) / 2 =
    // 68, and right alignment gives 230 - 100 = 130.
    if (format & DT_CENTER) {
        x = r.left + (r.right - r.left - w) / 2;
    } else if (format & DT_RIGHT) {
        x = r.right - w;
    }
    // The baseline sits one ascent below the rectangle's top, so the line starts at the top.
    painter.drawText(QPointF(x, r.top + fm.ascent()), text);
    return image;
}

// Counts exact colour mismatches over the whole canvas, so stray ink outside the rectangle also
// counts.
int DifferingPixels(const Canvas& canvas, const QImage& want) {
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb p = want.pixel(x, y);
            differ += canvas.At(x, y) != RGB(qRed(p), qGreen(p), qBlue(p)) ? 1 : 0;
        }
    }
    return differ;
}

TEST(TextPixels, CachedTextDrawsWhatQtDrawsForEveryFontAndAlignment) {
    const FontCase fonts[] = {
        {9, FW_NORMAL, false, true}, {11, FW_BOLD, false, true},  {13, FW_NORMAL, false, false},
        {17, FW_BOLD, false, false}, {11, FW_NORMAL, true, true},
    };
    // Digits, a long title, ligature candidates and accented capitals, leading spaces, and
    // accented, Cyrillic and Greek letters.
    const char16_t* texts[] = {u"00:01:05", u"Morning Chords - Tovrel Demo Band",
                               u"Simon & Garfunkel \u00c4\u00d6 fi ffl", u"          The title enters",
                               u"Caf\u00e9 \u0416\u0443\u043a \u03a9"};
    // The last format lacks DT_SINGLELINE, so the line-breaking path is also compared against a
    // single Qt line.
    const UINT formats[] = {DT_SINGLELINE | DT_NOPREFIX, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX,
                            DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX, DT_CENTER | DT_NOPREFIX};
    const RECT area{6, 10, 230, 50};
    for (const FontCase& f : fonts) {
        const LOGFONTW lf = MakeLogFont(f);
        gfx::UniqueFont font(CreateFontIndirectW(&lf));
        for (const char16_t* text : texts) {
            for (UINT format : formats) {
                SCOPED_TRACE(::testing::Message()
                             << f.pixels << " px, weight " << f.weight << ", underline " << f.underline
                             << ", format " << format << ", text " << QString::fromUtf16(text).toStdString());
                const QImage want = Reference(f, QString::fromUtf16(text), area, format);
                // Same font, text and format twice on fresh canvases: the second draw comes from
                // the cache and must still match.
                for (int round = 0; round < 2; ++round) {  // shaped, then from the cache
                    Canvas c(kWidth, kHeight, kBack);
                    gfx::Selection s(c.dc(), font.get());
                    SetTextColor(c.dc(), kInk);
                    SetBkMode(c.dc(), TRANSPARENT);
                    RECT r = area;
                    DrawTextW(c.dc(), text, -1, &r, format);
                    EXPECT_EQ(DifferingPixels(c, want), 0) << "round " << round;
                }
            }
        }
    }
}

// The cache is keyed by everything that changes the lines: the same text in a narrower
// rectangle or with another flag is laid out again, not drawn from the first layout.
TEST(TextPixels, TheSameTextLaidOutAnotherWayIsNotTakenFromTheCache) {
    const LOGFONTW lf = MakeLogFont({13, FW_NORMAL, false, false});
    gfx::UniqueFont font(CreateFontIndirectW(&lf));
    Canvas c(kWidth, kHeight, kBack);
    gfx::Selection s(c.dc(), font.get());
    const char16_t* text = u"one two three four five six";
    RECT narrow{0, 0, 60, 60};
    // With DT_CALCRECT nothing is drawn; the result is the height of the text.
    const int oneLine = DrawTextW(c.dc(), text, -1, &narrow, DT_SINGLELINE | DT_CALCRECT);
    narrow = RECT{0, 0, 60, 60};
    const int wrapped = DrawTextW(c.dc(), text, -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    // In 60 pixels the six words wrap onto more than two lines.
    EXPECT_GT(wrapped, 2 * oneLine);
    RECT wide{0, 0, 230, 60};
    // The same flags in a wider rectangle fit on one line; a cache keyed without the width would
    // return the wrapped height instead.
    EXPECT_EQ(DrawTextW(c.dc(), text, -1, &wide, DT_WORDBREAK | DT_CALCRECT), oneLine);
    RECT ellipsis{0, 0, 60, 60};
    DrawTextW(c.dc(), text, -1, &ellipsis, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    RECT full{0, 0, 60, 60};
    DrawTextW(c.dc(), text, -1, &full, DT_SINGLELINE | DT_CALCRECT);
    // The ellipsis cuts the line, so its measured right edge lies left of the full line's.
    EXPECT_LT(ellipsis.right, full.right);
}

}  // namespace
