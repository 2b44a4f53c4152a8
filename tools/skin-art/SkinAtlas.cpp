// Lays a skin out as the player reads it: the item's background at the top-left of the bitmap,
// every cut-out image in a strip below it, and the XML that points at them.
#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <map>
#include <vector>

#include "SkinDesign.h"

namespace art {
namespace {

// Every pixel of this value becomes see-through, because it is written as the TransparentColor in
// the XML; nothing that should show may end up exactly this colour.
const QRgb kKey = qRgb(255, 0, 255);

// Flattens a transparent drawing onto the key colour: clear pixels become the key, partly
// covered ones are blended over matte (what usually lies beneath) and made opaque.
QImage Flatten(const QImage& drawn, QColor matte) {
    QImage out(drawn.size(), QImage::Format_RGB32);
    // Straight (not premultiplied) alpha keeps the full colour in each channel, so the blend below
    // can weight it by coverage.
    const QImage src = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            const int a = qAlpha(c);
            // The cutoff drops pixels under about 43% coverage entirely and makes the rest opaque;
            // no partial transparency survives.
            if (a < 110) {
                out.setPixel(x, y, kKey);
                continue;
            }
            // For example a = 128, a channel of 200 and a matte of 60 give (200*128 + 60*127) /
            // 255 = 130.
            auto mix = [&](int v, int m) { return (v * a + m * (255 - a)) / 255; };
            QRgb v =
                qRgb(mix(qRed(c), matte.red()), mix(qGreen(c), matte.green()), mix(qBlue(c), matte.blue()));
            if (v == kKey) {
                // A blend that lands exactly on the key is moved one step off in red and blue, so
                // it still shows.
                v = qRgb(254, 0, 254);  // never the key by accident
            }
            out.setPixel(x, y, v);
        }
    }
    return out;
}

QImage Paint(QSize size, const std::function<void(QPainter&)>& paint) {
    // Painters start on a fully transparent image with antialiasing, so Flatten sees the true
    // coverage of every edge pixel.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// A cut-out's top-left corner in the atlas, and its pixels.
struct Slot {
    QPoint at;
    QImage image;
};

// Writes the bytes to path; the path and the reason on failure, else an empty string.
QString WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write and a failed flush count as failures as well as a failed open; the reason
    // comes from QFile.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        return path + ": " + f.errorString();
    }
    return {};
}

QString WriteBmp24(const QImage& image, const QString& path) {
    const int w = image.width(), h = image.height();
    // Each row is padded to a multiple of four bytes: a width of 13 gives 39 bytes, rounded up to
    // 40.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray bytes;
    auto u16 = [&](int v) { bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](quint32 v) {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    };
    bytes.append("BM");
    // The file header (total size, reserved zero, pixel data at offset 54), then the 40-byte info
    // header: width, positive height, one plane, 24 bits, no compression, pixel data size,
    // resolution pair, and zero palette counts.
    u32(54 + stride * h);
    u32(0);
    u32(54);
    u32(40);
    u32(quint32(w));
    u32(quint32(h));
    u16(1);
    u16(24);
    u32(0);
    u32(quint32(stride * h));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // A positive height means the rows are stored bottom first; each pixel is written blue, green,
    // red, and the padding bytes stay zero.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, 0);
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            row[3 * x] = char(qBlue(c));
            row[3 * x + 1] = char(qGreen(c));
            row[3 * x + 2] = char(qRed(c));
        }
        bytes.append(row);
    }
    return WriteBytes(path, bytes);
}

QString Prop(const QString& name, const QString& value) {
    // Both %1 receive the name, so Prop("x", 0) gives "<x>0</x>".
    return QStringLiteral("<%1>%2</%1>").arg(name, value);
}
QString Prop(const QString& name, int value) { return Prop(name, QString::number(value)); }

}  // namespace

QString WriteSkin(const SkinDesign& d, const QString& folder) {
    // Edge pixels that Flatten keeps are blended toward this colour.
    const QColor matte(60, 70, 85);
    // A lit value of -1 paints the item with no element in its "on" look.
    const QImage background = Flatten(Paint(d.size, [&](QPainter& p) { d.paintItem(p, -1); }), matte);

    // The strip of cut-outs under the background: on and off images by element.
    std::map<int, Slot> on, off;
    // x is the left edge of the next cut-out in the strip, and stripHeight is the tallest cut-out
    // so far.
    int x = 0, stripHeight = 0;
    // Every cut-out sits just below the item at the current x, and x then moves past it plus a
    // 2-pixel gap; for Sunrise the five lit keys land at 0, 32, 58, 84 and 110.
    auto place = [&](std::map<int, Slot>& into, int id, const QImage& image) {
        into[id] = Slot{QPoint(x, d.size.height()), image};
        x += image.width() + 2;
        stripHeight = std::max(stripHeight, image.height());
    };
    // Each lit image is the whole item painted with that key lit and then cropped to the key's
    // rectangle, so it carries the surrounding background with it.
    for (int id : {Play, Stop, Pause, Previous, Next}) {
        const QRect r = d.buttons[id];
        place(on, id, Flatten(Paint(d.size, [&](QPainter& p) { d.paintItem(p, id); }), matte).copy(r));
    }
    // Only Play and Playlist get "off" images, cut from the plain background; the other keys get
    // none, and the XML points their "off" at their "on" image.
    place(off, Play, background.copy(d.buttons[Play]));
    place(off, Playlist, background.copy(d.buttons[Playlist]));
    // The unlit thumb and knob are placed before the lit ones; both are painted at their own size,
    // not the item's.
    for (bool lit : {false, true}) {
        const QSize ts = d.buttons[Thumb].size(), ks = d.buttons[Knob].size();
        place(lit ? on : off, Thumb,
              Flatten(Paint(ts, [&](QPainter& p) { d.paintThumb(p, ts, lit); }), matte));
        place(lit ? on : off, Knob, Flatten(Paint(ks, [&](QPainter& p) { d.paintKnob(p, ks, lit); }), matte));
    }
    // For Sunrise the strip ends at x = 274, trailing gap included, and the tallest cut-out is 30,
    // so the atlas is 274 by 134.
    QImage atlas(std::max(d.size.width(), x), d.size.height() + stripHeight, QImage::Format_RGB32);
    // The gaps and any area beyond the cut-outs stay the key colour, so they are see-through.
    atlas.fill(kKey);
    {
        // The painter is scoped so that it finishes before the atlas is written out.
        QPainter p(&atlas);
        p.drawImage(0, 0, background);
        // Positions were fixed when the cut-outs were placed and none overlap, so drawing order
        // does not matter.
        for (auto* group : {&on, &off}) {
            for (const auto& [id, s] : *group) {
                p.drawImage(s.at, s.image);
            }
        }
    }
    // The bitmap is written first; if it fails, no XML is written.
    if (QString error = WriteBmp24(atlas, folder + "/" + d.fileStem + ".bmp"); !error.isEmpty()) {
        return error;
    }

    QString xml;
    QTextStream out(&xml);
    out << "<?xml version=\"1.0\"?>\n"
        << "<!-- Made by tools/skin-art; change the design there and rerun data/skins/make-skins.sh. -->\n"
        << "<Skin>\n";
    out << "  <Header id=\"100\">" << Prop("name", d.title) << Prop("bmp", d.fileStem + ".bmp")
        << "</Header>\n";
    out << "  <Background id=\"200\">" << Prop("x", 0) << Prop("y", 0) << Prop("width", d.size.width())
        << Prop("height", d.size.height()) << Prop("name", "Background") << "</Background>\n";
    const char* names[12] = {"Play",   "Stop",      "Pause", "Previous", "Next",       "Position",
                             "Volume", "Playlists", "Track", "Levels",   "Left level", "Right level"};
    // The twelve ids follow the Id enum, and names is indexed by the same id.
    for (int id = 0; id < 12; ++id) {
        const QRect r = d.buttons[id];
        // An element with no "on" cut-out points at the atlas origin; one with no "off" cut-out
        // reuses its "on" position.
        const QPoint onAt = on.count(id) ? on[id].at : QPoint(0, 0);
        const QPoint offAt = off.count(id) ? off[id].at : onAt;
        out << "  <Button id=\"" << id << "\">" << Prop("x", r.x()) << Prop("y", r.y())
            << Prop("width", r.width()) << Prop("height", r.height()) << Prop("xResOn", onAt.x())
            << Prop("yResOn", onAt.y()) << Prop("xResOff", offAt.x()) << Prop("yResOff", offAt.y())
            << Prop("xClick", r.x()) << Prop("yClick", r.y()) << Prop("widthClick", r.width())
            << Prop("heightClick", r.height()) << Prop("name", names[id]) << "</Button>\n";
    }
    auto colour = [&](const char* element, int id, QColor c) {
        out << "  <" << element << " id=\"" << id << "\">" << Prop("R", c.red()) << Prop("G", c.green())
            << Prop("B", c.blue()) << "</" << element << ">\n";
    };
    // Ids 12 to 17 continue after the twelve button ids.
    colour("TransparentColor", 12, QColor(kKey));
    colour("PeakLColor", 16, d.peakLeft);
    colour("PeakRColor", 17, d.peakRight);
    auto font = [&](int id, const FontSpec& f, const char* name) {
        out << "  <Font id=\"" << id << "\">" << Prop("x", f.rect.x()) << Prop("y", f.rect.y())
            << Prop("width", f.rect.width()) << Prop("height", f.rect.height()) << Prop("R", f.color.red())
            << Prop("G", f.color.green()) << Prop("B", f.color.blue()) << Prop("size", f.points)
            << Prop("FontName", f.face) << Prop("name", name) << "</Font>\n";
    };
    font(13, d.time, "Time");
    font(14, d.titleFont, "Title");
    out << "  <Volume id=\"15\">" << Prop("xCenter", d.dialCenter.x()) << Prop("yCenter", d.dialCenter.y())
        << Prop("radius", d.dialRadius) << Prop("degStart", d.degStart) << Prop("degEnd", d.degEnd)
        << Prop("name", "Volume dial") << "</Volume>\n";
    out << "</Skin>\n";
    out.flush();
    // The XML text is written as Latin-1 bytes.
    return WriteBytes(folder + "/" + d.fileStem + ".xml", xml.toLatin1());
}

}  // namespace art
