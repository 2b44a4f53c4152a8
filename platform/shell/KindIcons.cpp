// The shell's own file icons, drawn at 16 x 16 (scaled for 32 x 32): a note for audio files, a
// folder, a page for anything else. Drawn once per kind and size; callers get copies.
#include <QPainter>
#include <QPainterPath>

#include "platform/shell.h"
#include "platform/text.h"
#include "shell/ImageListInternal.h"

namespace shell {

namespace {

void DrawNote(QPainter& p) {
    const QColor ink(0x1f, 0x4e, 0x9c);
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
    for (const char16_t* audio : {u"mp3", u"ogg", u"wav", u"wma", u"aac", u"flac", u"m4a"}) {
        if (text::CompareNoCase(ext, audio) == 0) return FileKind::Audio;
    }
    return FileKind::Other;
}

HICON CreateKindIcon(FileKind kind, int size) {
    if (size != 16 && size != 32) return nullptr;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    switch (kind) {
        case FileKind::Audio:
            DrawNote(painter);
            break;
        case FileKind::Folder:
            DrawFolder(painter);
            break;
        case FileKind::Other:
            DrawPage(painter);
            break;
    }
    painter.end();
    return imagelist_internal::IconFromImage(image);
}

}  // namespace shell
