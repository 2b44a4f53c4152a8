// The shell's own file icons, drawn at 16 x 16 (scaled for 32 x 32): a note for audio files
// (blue for MP3, green for Ogg, purple for FLAC, crimson for Opus, grey for audio the player does
// not play), a wave for WAV files, a folder, a page for anything else. Drawn once per kind and
// size; callers get copies.
#include <QPainter>
#include <QPainterPath>
#include <map>
#include <mutex>
#include <utility>

#include "platform/shell.h"
#include "platform/text.h"
#include "shell/ImageListInternal.h"

namespace shell {

namespace {

void DrawNote(QPainter& p, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Two heads joined by a beam.
    p.drawEllipse(QRectF(2.0, 10.5, 4.5, 3.5));
    p.drawEllipse(QRectF(9.5, 9.0, 4.5, 3.5));
    p.drawRect(QRectF(5.3, 3.0, 1.2, 9.5));
    p.drawRect(QRectF(12.8, 1.5, 1.2, 9.5));
    QPainterPath beam;
    beam.moveTo(5.3, 3.0);
    beam.lineTo(14.0, 1.5);
    beam.lineTo(14.0, 3.8);
    beam.lineTo(5.3, 5.3);
    beam.closeSubpath();
    p.drawPath(beam);
}

// A WAV file: a sine wave over a light card, so it reads apart from the compressed formats.
void DrawWave(QPainter& p) {
    p.setPen(QPen(QColor(0x9c, 0x3a, 0x12), 0.8));
    p.setBrush(QColor(0xfb, 0xe7, 0xd8));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13.0, 11.0), 2.0, 2.0);
    QPainterPath wave;
    wave.moveTo(2.5, 8.0);
    wave.cubicTo(4.0, 2.0, 6.0, 2.0, 8.0, 8.0);
    wave.cubicTo(10.0, 14.0, 12.0, 14.0, 13.5, 8.0);
    p.setPen(QPen(QColor(0xd0, 0x4a, 0x10), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void DrawFolder(QPainter& p) {
    const QColor edge(0x9a, 0x72, 0x12);
    p.setPen(QPen(edge, 0.8));
    p.setBrush(QColor(0xe8, 0xb9, 0x3c));
    QPainterPath tab;
    tab.moveTo(1.5, 4.0);
    tab.lineTo(6.0, 4.0);
    tab.lineTo(7.5, 5.5);
    tab.lineTo(14.5, 5.5);
    tab.lineTo(14.5, 13.5);
    tab.lineTo(1.5, 13.5);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(QColor(0xf6, 0xd3, 0x6b));
    p.drawRect(QRectF(1.5, 7.0, 13.0, 6.5));
}

void DrawPage(QPainter& p) {
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.8));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10.0, 1.5);
    page.lineTo(13.0, 4.5);
    page.lineTo(13.0, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(10.0, 1.5), QPointF(10.0, 4.5));
    p.drawLine(QPointF(10.0, 4.5), QPointF(13.0, 4.5));
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 0.8));
    for (double y = 7.0; y < 13.0; y += 2.0) p.drawLine(QPointF(5.0, y), QPointF(11.5, y));
}

}  // namespace

FileKind KindOfName(std::u16string_view name, bool isFolder) {
    if (isFolder) return FileKind::Folder;
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return FileKind::Other;
    const std::u16string_view ext = name.substr(dot + 1);
    static const std::pair<const char16_t*, FileKind> kinds[] = {
        {u"mp3", FileKind::Mp3},   {u"ogg", FileKind::Ogg},   {u"oga", FileKind::Ogg},
        {u"wav", FileKind::Wav},   {u"wma", FileKind::Audio}, {u"aac", FileKind::Audio},
        {u"flac", FileKind::Flac}, {u"opus", FileKind::Opus}, {u"m4a", FileKind::Audio}};
    for (const auto& [extension, kind] : kinds) {
        if (text::CompareNoCase(ext, extension) == 0) return kind;
    }
    return FileKind::Other;
}

namespace {

QImage DrawKind(FileKind kind, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    switch (kind) {
        case FileKind::Mp3:
            DrawNote(painter, QColor(0x1f, 0x4e, 0x9c));
            break;
        case FileKind::Ogg:
            DrawNote(painter, QColor(0x1c, 0x7a, 0x3a));
            break;
        case FileKind::Flac:
            DrawNote(painter, QColor(0x6b, 0x2f, 0x9c));
            break;
        case FileKind::Opus:
            DrawNote(painter, QColor(0xb0, 0x1e, 0x5a));
            break;
        case FileKind::Wav:
            DrawWave(painter);
            break;
        case FileKind::Audio:
            DrawNote(painter, QColor(0x6a, 0x6a, 0x6a));
            break;
        case FileKind::Folder:
            DrawFolder(painter);
            break;
        case FileKind::Other:
            DrawPage(painter);
            break;
    }
    painter.end();
    return image;
}

}  // namespace

HICON CreateKindIcon(FileKind kind, int size) {
    if (size != 16 && size != 32) return nullptr;
    // A folder listing asks for one icon per file: draw each kind once, hand out copies.
    static std::mutex mutex;
    static std::map<std::pair<FileKind, int>, QImage> drawn;
    QImage image;
    {
        std::lock_guard lock(mutex);
        auto [it, added] = drawn.try_emplace({kind, size});
        if (added) it->second = DrawKind(kind, size);
        image = it->second;
    }
    return imagelist_internal::IconFromImage(image);
}

}  // namespace shell
