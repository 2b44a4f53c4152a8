/*
 * Generates a skin from the colour and rectangle constants: a 24-bit BMP and an XML file that
 * places each control. The BMP's top 60 rows are background colour, with a strip of 10 x 10
 * solid-colour images below them. The XML gives each button, bar, colour, font and the volume dial
 * its place, and points their on and off images at strip slots. Tests then find controls and their
 * state on screen by those colours alone.
 */
#include "TestSkin.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace shelltest {
namespace {

// 80 rows: 60 item rows, 10 strip rows, then key colour to the bottom.
constexpr int kBitmapHeight = 80;  // the item, then a strip of 10 x 10 images at row 60

// Images in the strip, in slot order (slot i at x = 10 i).
constexpr COLORREF kStrip[] = {kPlayOn,   kStopOn,  kPauseOn, kHeldOn, kHeldOn,
                               kThumbOff, kThumbOn, kKnobOff, kKnobOn, kPlaylistOff};

// Example: (35, 64) is slot 3, giving kHeldOn; (105, 64) is slot 10, past the ten entries, giving
// kKey; any y of 70 or more gives kKey.
COLORREF BitmapPixel(int x, int y) {
    if (y < kItemHeight) {
        return kBackground;
    }
    const int slot = x / 10;
    if (y < kItemHeight + 10 && slot < int(std::size(kStrip))) {
        return kStrip[slot];
    }
    return kKey;
}

void WriteBmp(const std::filesystem::path& path, int width, int height) {
    // Rows of 3-byte pixels are padded to a multiple of 4: width 240 gives 720 bytes, already
    // aligned, while width 5 gives 15, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t dataSize = std::uint32_t(stride * height);
    // 54 bytes hold the 14-byte file header and the 40-byte info header; zero fill leaves
    // compression and the other unset fields at 0.
    std::vector<std::uint8_t> b(54 + dataSize, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    // A positive height makes the rows bottom-up, hence the height-1-y row index below.
    put32(22, std::uint32_t(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &b[54 + std::size_t(stride) * std::size_t(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const COLORREF c = BitmapPixel(x, y);
            // BMP pixels are stored blue, green, red.
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::string Prop(const char* name, long value) {
    return std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
}

std::string Button(int id, const RECT& r, int slotOn, int slotOff) {
    const long w = r.right - r.left, h = r.bottom - r.top;
    // Resource offsets are strip slot times 10, with y at kItemHeight, the strip's first row; the
    // click area equals the drawn rectangle.
    return "<Button id=\"" + std::to_string(id) + "\">" + Prop("x", r.left) + Prop("y", r.top) +
           Prop("width", w) + Prop("height", h) + Prop("xResOn", slotOn * 10) + Prop("yResOn", kItemHeight) +
           Prop("xResOff", slotOff * 10) + Prop("yResOff", kItemHeight) + Prop("xClick", r.left) +
           Prop("yClick", r.top) + Prop("widthClick", w) + Prop("heightClick", h) +
           "<name>b</name></Button>\n";
}

std::string Colour(const char* element, int id, COLORREF c) {
    return std::string("<") + element + " id=\"" + std::to_string(id) + "\">" + Prop("R", GetRValue(c)) +
           Prop("G", GetGValue(c)) + Prop("B", GetBValue(c)) + "</" + element + ">\n";
}

std::string Font(int id, const RECT& r, COLORREF c) {
    return "<Font id=\"" + std::to_string(id) + "\">" + Prop("x", r.left) + Prop("y", r.top) +
           Prop("width", r.right - r.left) + Prop("height", r.bottom - r.top) + Prop("R", GetRValue(c)) +
           Prop("G", GetGValue(c)) + Prop("B", GetBValue(c)) + Prop("size", 8) +
           "<FontName>DejaVu Sans</FontName><name>f</name></Font>\n";
}

}  // namespace

void WriteTestSkin(const std::filesystem::path& skinsFolder) {
    std::filesystem::create_directories(skinsFolder);
    WriteBmp(skinsFolder / "test.bmp", kItemWidth, kBitmapHeight);
    std::string x = "<?xml version=\"1.0\"?>\n<Skin>\n";
    x += "<Header id=\"100\"><name>Test</name><bmp>test.bmp</bmp></Header>\n";
    x += "<Background id=\"200\">" + Prop("x", 0) + Prop("y", 0) + Prop("width", kItemWidth) +
         Prop("height", kItemHeight) + "<name>bg</name></Background>\n";
    x += Button(0, kPlayRect, 0, 0) + Button(1, kStopRect, 1, 1) + Button(2, kPauseRect, 2, 2);
    x += Button(3, kPreviousRect, 3, 3) + Button(4, kNextRect, 4, 4);
    // The thumb button is kThumbWidth wide at the track's start, with slot 6 (kThumbOn) when on
    // and slot 5 (kThumbOff) when off.
    x += Button(5, RECT{kTrackRect.left, kTrackRect.top, kTrackRect.left + kThumbWidth, kTrackRect.bottom}, 6,
                5);
    // An 8 x 8 button with slot 8 (kKnobOn) when on and slot 7 (kKnobOff) when off.
    x += Button(6, RECT{0, 0, 8, 8}, 8, 7) + Button(7, kPlaylistRect, 9, 9);
    // Track, level area and bars are buttons using slot 0 for both states.
    x += Button(8, kTrackRect, 0, 0) + Button(9, kLevelArea, 0, 0) + Button(10, kLeftBar, 0, 0) +
         Button(11, kRightBar, 0, 0);
    x += Colour("TransparentColor", 12, kKey) + Colour("PeakLColor", 16, kPeakLeft) +
         Colour("PeakRColor", 17, kPeakRight);
    x += Font(13, kTimeRect, kTimeColor) + Font(14, kTitleRect, kTitleColor);
    x += "<Volume id=\"15\">" + Prop("xCenter", kDialX) + Prop("yCenter", kDialY) +
         Prop("radius", kDialRadius) + Prop("degStart", -45) + Prop("degEnd", 225) +
         "<name>v</name></Volume>\n";
    x += "</Skin>\n";
    std::ofstream(skinsFolder / "test.xml", std::ios::binary) << x;
}

}  // namespace shelltest
