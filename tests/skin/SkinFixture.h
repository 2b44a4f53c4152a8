// A small skin made on the spot: a bitmap of distinctive colours and an XML file placing every
// element, written into a temporary device root. Each case can change any property.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "ByteFiles.h"
#include "TempDevice.h"
#include "platform/files.h"
#include "platform/gfx.h"

namespace skintest {

// Colours of the test bitmap (0x00RRGGBB) and where each image lies in it.
constexpr std::uint32_t kKey = 0xFF00FF;
constexpr std::uint32_t kBackground = 0x808080;
constexpr std::uint32_t kPlayOn = 0xFF0000;
constexpr std::uint32_t kStopOn = 0x00FF00;
constexpr std::uint32_t kPauseOn = 0x0000FF;
constexpr std::uint32_t kPrevOn = 0xFFFF00;
constexpr std::uint32_t kNextOn = 0x00FFFF;
constexpr std::uint32_t kThumbOff = 0xE0E0E0;
constexpr std::uint32_t kThumbOn = 0xC06000;
constexpr std::uint32_t kKnobOff = 0xC86400;
constexpr std::uint32_t kKnobOn = 0x64C800;
constexpr std::uint32_t kPlaylistOff = 0x323296;

inline COLORREF Ref(std::uint32_t rrggbb) {
    return RGB(int(rrggbb >> 16) & 0xFF, int(rrggbb >> 8) & 0xFF, int(rrggbb) & 0xFF);
}

// The item is 160 x 80; images sit in the strip below it (rows 80..99) of a 160 x 100 bitmap.
// The background's bottom rows 76..79 hold the key colour, so the background capture shows
// there.
inline std::uint32_t TestPixel(int x, int y) {
    if (y < 80) {
        return y >= 76 ? kKey : kBackground;
    }
    const int slot = x / 10;
    const std::uint32_t colours[] = {kPlayOn,   kStopOn,  kPauseOn, kPrevOn, kNextOn,
                                     kThumbOff, kThumbOn, kKnobOff, kKnobOn, kPlaylistOff};
    if (slot < 10 && y < 90) {
        // Knob images have a keyed top-left pixel.
        if ((slot == 7 || slot == 8) && x % 10 == 0 && y == 80) {
            return kKey;
        }
        return colours[slot];
    }
    return 0x101010;
}

struct Element {
    int x, y, w, h, xOn, yOn, xOff, yOff;
};

// Properties of the test skin; tests change them before writing.
struct SkinSpec {
    std::string name = "Test skin";
    std::string bmp = "test.bmp";
    std::map<int, Element> buttons = {
        {0, {0, 0, 10, 10, 0, 80, 0, 80}},    {1, {10, 0, 10, 10, 10, 80, 10, 80}},
        {2, {20, 0, 10, 10, 20, 80, 20, 80}}, {3, {30, 0, 10, 10, 30, 80, 30, 80}},
        {4, {40, 0, 10, 10, 40, 80, 40, 80}}, {5, {0, 30, 10, 8, 60, 80, 50, 80}},
        {6, {0, 0, 8, 8, 80, 80, 70, 80}},    {7, {50, 0, 10, 10, 90, 80, 90, 80}},
        {8, {0, 30, 100, 8, 0, 0, 0, 0}},     {9, {0, 45, 60, 11, 0, 0, 0, 0}},
        {10, {0, 45, 60, 4, 0, 0, 0, 0}},     {11, {0, 52, 60, 2, 0, 0, 0, 0}},
    };
    std::string timeFace = "DejaVu Sans";
    std::string titleFace = "DejaVu Sans";
    int timeSize = 8;
    int titleSize = 8;
    std::string extra;  // more XML inside the root, after everything else
};

inline std::string Property(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}
inline std::string Property(const std::string& name, int value) {
    return Property(name, std::to_string(value));
}

inline std::string SkinXml(const SkinSpec& s) {
    std::string x = "<?xml version=\"1.0\"?>\n<Skin>\n";
    x += "<Header id=\"100\">" + Property("name", s.name) + Property("bmp", s.bmp) + "</Header>\n";
    x += "<Background id=\"200\">" + Property("x", 0) + Property("y", 0) + Property("width", 160) +
         Property("height", 80) + Property("name", "bg") + "</Background>\n";
    for (const auto& [id, e] : s.buttons) {
        x += "<Button id=\"" + std::to_string(id) + "\">" + Property("x", e.x) + Property("y", e.y) +
             Property("width", e.w) + Property("height", e.h) + Property("xResOn", e.xOn) +
             Property("yResOn", e.yOn) + Property("xResOff", e.xOff) + Property("yResOff", e.yOff) +
             Property("xClick", e.x) + Property("yClick", e.y) + Property("widthClick", e.w) +
             Property("heightClick", e.h) + Property("name", "b" + std::to_string(id)) + "</Button>\n";
    }
    x += "<TransparentColor id=\"12\"><R>255</R><G>0</G><B>255</B></TransparentColor>\n";
    x += "<PeakLColor id=\"16\"><R>255</R><G>128</G><B>0</B></PeakLColor>\n";
    x += "<PeakRColor id=\"17\"><R>0</R><G>128</G><B>255</B></PeakRColor>\n";
    x += "<Font id=\"13\">" + Property("x", 62) + Property("y", 40) + Property("width", 58) +
         Property("height", 14) + "<R>255</R><G>255</G><B>255</B>" + Property("size", s.timeSize) +
         Property("FontName", s.timeFace) + Property("name", "time") + "</Font>\n";
    x += "<Font id=\"14\">" + Property("x", 62) + Property("y", 12) + Property("width", 58) +
         Property("height", 16) + "<R>255</R><G>255</G><B>200</B>" + Property("size", s.titleSize) +
         Property("FontName", s.titleFace) + Property("name", "title") + "</Font>\n";
    x += "<Volume id=\"15\">" + Property("xCenter", 135) + Property("yCenter", 55) + Property("radius", 15) +
         Property("degStart", -45) + Property("degEnd", 225) + Property("name", "vol") + "</Volume>\n";
    x += s.extra;
    x += "</Skin>\n";
    return x;
}

// A temporary device root with a "skins" folder; removed at the end of the test.
class SkinFolder {
public:
    SkinFolder() { std::filesystem::create_directories(root() / "skins"); }

    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        testsupport::WriteFile(root() / "skins" / name, bytes);
    }
    void WriteText(const std::string& name, const std::string& text) const {
        WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void WriteBitmap(const std::string& name = "test.bmp") const {
        WriteBytes(name, bmptest::Write24(160, 100, TestPixel));
    }
    void WriteSkin(const std::string& name, const SkinSpec& spec = {}) const {
        WriteText(name, SkinXml(spec));
    }
    const std::filesystem::path& root() const { return device_.Root(); }

private:
    testsupport::TempDevice device_{"skin"};
};

constexpr char16_t kSkinsFolder[] = u"\\skins\\";

}  // namespace skintest
