// Loading skin files: what lands in the layout, the property lookup rules, text decoding,
// broken files and the life of the layout's bitmaps and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GfxTestSupport.h"
#include "MessageBoxHook.h"
#include "SkinFixture.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "skin/SkinFiles.h"
#include "skin/SkinLoader.h"
#include "skinfile/SkinText.h"

using namespace skintest;

namespace {

// Records every message box instead of showing it.
class BoxRecorder {
public:
    // Installs a hook that stores each box and answers IDOK in place of the user, and keeps the
    // handler it replaces.
    BoxRecorder() {
        previous_ = testsupport::SetMessageBoxHook([this](const msgbox::Box& b) {
            boxes.push_back(b);
            return IDOK;
        });
    }
    // Restoring the previous handler lets recorders nest, as long as they are destroyed in reverse
    // order of creation.
    ~BoxRecorder() { testsupport::SetMessageBoxHook(previous_); }
    std::vector<msgbox::Box> boxes;

private:
    msgbox::Handler previous_;
};

// RECT has no equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Reads the font's LOGFONTW; when GetObjectW fails it returns 12345, a height no expectation uses,
// so a failed query cannot pass.
LONG FontHeight(const gfx::UniqueFont& f) {
    LOGFONTW lf{};
    return GetObjectW(f.get(), sizeof lf, &lf) ? lf.lfHeight : 12345;
}

TEST(SkinLoader, FillsTheLayoutFromTheFile) {
    SkinFolder folder;
    folder.WriteBitmap();
    folder.WriteSkin("a.xml");
    SkinLayout layout;
    BoxRecorder boxes;
    // An empty recorder after the load means the loader showed no error box.
    EXPECT_TRUE(LoadSkin(layout, kSkinsFolder, u"a.xml"));
    EXPECT_TRUE(boxes.boxes.empty());

    EXPECT_EQ(std::u16string(layout.skinPath), u"\\skins\\a.xml");
    EXPECT_EQ(std::u16string(layout.skinTitle), u"Test skin");
    EXPECT_EQ(std::u16string(layout.bitmapFile), u"test.bmp");
    EXPECT_EQ(layout.Width(), 160);
    EXPECT_EQ(layout.Height(), 80);
    const SkinElement& thumb = layout.elements[PositionThumb];
    // The rectangles are left, top, right, bottom: the thumb is 10 x 8, placed at (0, 30) and cut
    // from (60, 80) for "on" and (50, 80) for "off".
    EXPECT_TRUE(SameRect(thumb.placement, {0, 30, 10, 38}));
    EXPECT_TRUE(SameRect(thumb.onRect, {60, 80, 70, 88}));
    EXPECT_TRUE(SameRect(thumb.offRect, {50, 80, 60, 88}));
    EXPECT_TRUE(SameRect(layout.elements[NextButton].hitRect, {40, 0, 50, 10}));
    EXPECT_EQ(layout.transparentColor, RGB(255, 0, 255));
    EXPECT_EQ(layout.peakLeftColor, RGB(255, 128, 0));
    EXPECT_EQ(layout.peakRightColor, RGB(0, 128, 255));
    EXPECT_EQ(layout.titleFont.color, RGB(255, 255, 200));
    EXPECT_TRUE(SameRect(layout.titleFont.rect, {62, 12, 120, 28}));
    EXPECT_EQ(std::u16string(layout.titleFont.faceName), u"DejaVu Sans");
    // 8 points at 96 pixels per inch: 106 tenths, 11 pixels.
    EXPECT_EQ(FontHeight(layout.timeFont.font), -11);
    EXPECT_EQ(layout.volumeDial.centerX, 135);
    EXPECT_EQ(layout.volumeDial.startAngle, -45);
    EXPECT_EQ(layout.volumeDial.endAngle, 225);

    // Which images are cut: on and off of play, thumb and knob; on of stop..next; off of the
    // playlist button; none for the track and level elements.
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        SCOPED_TRACE(id);
        // Relies on the element ids being ordered so that every id up to VolumeKnob has an "on"
        // image.
        const bool on = id <= VolumeKnob;
        const bool off = id == PlayButton || id == PositionThumb || id == VolumeKnob || id == PlaylistButton;
        EXPECT_EQ(bool(layout.elements[id].onImage), on);
        EXPECT_EQ(bool(layout.elements[id].offImage), off);
    }
    EXPECT_EQ(gfxtest::BitmapPixel(layout.elements[VolumeKnob].onImage.get(), 1, 1), Ref(kKnobOn));
    EXPECT_EQ(gfxtest::BitmapPixel(layout.background.image.get(), 5, 5), Ref(kBackground));
}

// One lookup: XML text, the element name and id to find, the property to read and the expected
// buffer contents.
struct LookupCase {
    const char* name;
    const char* xml;
    const char* element;
    int id;
    const char* property;
    const char16_t* expected;  // buffer starts as "unchanged"
};

// The buffer is filled with "unchanged" before each read, so "unchanged" means nothing was written
// while an empty string means an empty value was written.
TEST(SkinLoader, PropertyLookupRules) {
    const LookupCase cases[] = {
        {"plain", "<s><Button id='3'><x>5</x></Button></s>", "Button", 3, "x", u"5"},
        {"first of two with one id wins",
         "<s><Button id='3'><x>1</x></Button><Button id='3'><x>2</x></Button></s>", "Button", 3, "x", u"1"},
        {"id 07 never matches 7", "<s><Button id='07'><x>1</x></Button></s>", "Button", 7, "x", u"unchanged"},
        {"no id never matches", "<s><Button><x>1</x></Button></s>", "Button", 0, "x", u"unchanged"},
        {"empty property is missing", "<s><Button id='1'><x/></Button></s>", "Button", 1, "x", u"unchanged"},
        {"missing property borrows the next element's",
         "<s><Button id='3'><y>1</y></Button><Button id='4'><xClick>9</xClick></Button></s>", "Button", 3,
         "xClick", u"9"},
        {"names match with case", "<s><button id='1'><x>1</x></button></s>", "Button", 1, "x", u"unchanged"},
        {"the root itself is not searched", "<Button id='1'><x>1</x></Button>", "Button", 1, "x",
         u"unchanged"},
        {"nested deeper", "<s><g><Font id='13'><size>8</size></Font></g></s>", "Font", 13, "size", u"8"},
        {"entities decoded", "<s><Header id='100'><name>A &amp; B</name></Header></s>", "Header", 100, "name",
         u"A & B"},
        {"negative id", "<s><Button id='-1'><x>4</x></Button></s>", "Button", -1, "x", u"4"},
        {"a property before the element is not used", "<s><x>9</x><Button id='1'/></s>", "Button", 1, "x",
         u"unchanged"},
        {"a value that is an element reads as empty", "<s><Button id='1'><x><b/>5</x></Button></s>", "Button",
         1, "x", u""},
        {"the first id attribute counts", "<s><Button id='2' id2='1'/><Button id='1'><x>3</x></Button></s>",
         "Button", 1, "x", u"3"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        CdomImplementation dom;
        // Each case is parsed into a fresh document, so no case sees another's elements.
        ASSERT_EQ(dom.createDocumentFromText(text::Utf8ToUtf16(c.xml)), CdomImplementation::Result::Ok);
        WCHAR buffer[MAX_PATH];
        text::Copy(buffer, MAX_PATH, u"unchanged");
        ReadSkinProperty(dom, text::Utf8ToUtf16(c.element), c.id, text::Utf8ToUtf16(c.property), buffer,
                         MAX_PATH);
        EXPECT_EQ(std::u16string(buffer), c.expected);
        // The whole description is read through an index of one walk: the same answers.
        const std::u16string element = text::Utf8ToUtf16(c.element), property = text::Utf8ToUtf16(c.property);
        // The index is built from one walk over the document for just this element and property
        // name; it must give the same answer as the direct lookup in every case.
        const SkinPropertyIndex index(dom, {element}, {property});
        text::Copy(buffer, MAX_PATH, u"unchanged");
        index.Read(element, c.id, property, buffer, MAX_PATH);
        EXPECT_EQ(std::u16string(buffer), c.expected) << "through the index";
    }
}

// Numbers accept leading whitespace and a sign, ignore trailing text, read as 0 when there are no
// digits and saturate to the 32-bit range.
TEST(SkinLoader, NumbersAndColours) {
    const struct {
        const char16_t* text;
        LONG value;
    } numbers[] = {{u"12", 12},
                   {u"  -5", -5},
                   {u"+7", 7},
                   {u"12px", 12},
                   {u"px12", 0},
                   {u"", 0},
                   {u"-", 0},
                   {u"\t\n 3", 3},
                   {u"99999999999", INT32_MAX},
                   {u"-99999999999", INT32_MIN}};
    for (const auto& n : numbers) {
        EXPECT_EQ(ParseSkinNumber(n.text), n.value) << text::Utf16ToUtf8(n.text);
    }
    // Only the low 8 bits of a component count: 300 contributes 44.
    SkinFolder folder;
    folder.WriteBitmap();
    SkinSpec spec;
    folder.WriteText("c.xml", [&] {
        std::string x = SkinXml(spec);
        // 20 is the length of "<R>255</R><G>128</G>"; 300 keeps its low 8 bits, 300 - 256 = 44.
        x.replace(x.find("<R>255</R><G>128</G>"), 20, "<R>300</R><G>128</G>");
        return x;
    }());
    SkinLayout layout;
    LoadSkin(layout, kSkinsFolder, u"c.xml");
    EXPECT_EQ(layout.peakLeftColor, RGB(44, 128, 0));
}

TEST(SkinLoader, MissingNumbersReadAsZero) {
    SkinFolder folder;
    folder.WriteBitmap();
    SkinSpec spec;
    std::string x = SkinXml(spec);
    // 20 and 19 are the lengths of the replaced tags; the absent end angle and the non-numeric
    // radius both read as 0, while the untouched start angle keeps -45.
    x.replace(x.find("<degEnd>225</degEnd>"), 20, "");
    x.replace(x.find("<radius>15</radius>"), 19, "<radius>oops</radius>");
    folder.WriteText("m.xml", x);
    SkinLayout layout;
    LoadSkin(layout, kSkinsFolder, u"m.xml");
    EXPECT_EQ(layout.volumeDial.endAngle, 0);
    EXPECT_EQ(layout.volumeDial.radius, 0);
    EXPECT_EQ(layout.volumeDial.startAngle, -45);
}

TEST(SkinLoader, DecodesUtf16AndEightBitFiles) {
    // Without a byte order mark the bytes are decoded as eight-bit text, each byte giving the
    // character shown in the expectation.
    const unsigned char eightBit[] = {'<', 'a', '>', 0xC0, 0xFF, 0xE9, '<', '/', 'a', '>'};
    std::u16string t = DecodeSkinText(eightBit, sizeof eightBit);
    EXPECT_EQ(t, u"<a>\u0410\u044F\u0439</a>");
    // FF FE is the little-endian UTF-16 byte order mark; the trailing odd byte 'x' cannot form a
    // full unit and is absent from the expected result.
    const unsigned char utf16[] = {0xFF, 0xFE, '<', 0, 'a', 0, '>', 0, 0x16, 0x04,
                                   '<',  0,    '/', 0, 'a', 0, '>', 0, 'x'};
    EXPECT_EQ(DecodeSkinText(utf16, sizeof utf16), u"<a>\u0416</a>");

    // A whole skin in UTF-16 with a Cyrillic name.
    SkinFolder folder;
    folder.WriteBitmap();
    SkinSpec spec;
    spec.name = "NAME";
    // The skin is generated with a placeholder name, the placeholder is swapped for four Cyrillic
    // characters, and the file is written as little-endian UTF-16 with its mark, low byte first.
    const std::u16string xml = text::Utf8ToUtf16(SkinXml(spec));
    std::vector<std::uint8_t> bytes;
    std::u16string withName = xml;
    withName.replace(withName.find(u"NAME"), 4, u"\u0421\u043A\u0438\u043D");
    bytes.assign({0xFF, 0xFE});
    for (char16_t u : withName) {
        bytes.push_back(std::uint8_t(u));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    folder.WriteBytes("u.xml", bytes);
    SkinLayout layout;
    LoadSkin(layout, kSkinsFolder, u"u.xml");
    EXPECT_EQ(std::u16string(layout.skinTitle), u"\u0421\u043A\u0438\u043D");
    EXPECT_EQ(layout.Height(), 80);
}

TEST(SkinLoader, MalformedXmlShowsTheErrorAndKeepsThePreviousSkin) {
    SkinFolder folder;
    folder.WriteBitmap();
    folder.WriteSkin("good.xml");
    folder.WriteText("bad.xml", "<Skin>\n<Header id=\"100\"><name>x</name>\n<Background id='200'></Skin>\n");
    SkinLayout layout;
    BoxRecorder boxes;
    LoadSkin(layout, kSkinsFolder, u"good.xml");
    // The handle and rectangle from the good load are kept so that the failed load can be checked
    // for leaving them in place.
    HBITMAP image = layout.elements[PlayButton].onImage.get();
    const RECT hit = layout.elements[StopButton].hitRect;

    EXPECT_FALSE(LoadSkin(layout, kSkinsFolder, u"bad.xml"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const msgbox::Box& box = boxes.boxes[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.caption, u"bad.xml");
    // The mask 0xF0 keeps only the icon bits of the message box type, which must be the stop icon.
    EXPECT_EQ(box.type & 0xF0, MB_ICONHAND);
    EXPECT_NE(box.text.find(u"line 3"), std::u16string::npos) << text::Utf16ToUtf8(box.text);

    // Look and hit areas of the good skin stay; only the names moved on.
    EXPECT_EQ(layout.elements[PlayButton].onImage.get(), image);
    EXPECT_TRUE(SameRect(layout.elements[StopButton].hitRect, hit));
    EXPECT_EQ(std::u16string(layout.skinTitle), u"Test skin");
    EXPECT_EQ(layout.Height(), 80);
    // The file name is updated even though the skin itself was not replaced.
    EXPECT_EQ(std::u16string(layout.skinFile), u"bad.xml");

    // A missing file is reported the same way.
    EXPECT_FALSE(LoadSkin(layout, kSkinsFolder, u"none.xml"));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, u"none.xml");
    EXPECT_EQ(layout.elements[PlayButton].onImage.get(), image);
}

// A bitmap that is missing, empty (a copy cut short) or not a bitmap: the loader says which file
// it could not open, and every image stays empty.
TEST(SkinLoader, AnUnusableBitmapIsReportedAndLeavesEveryImageEmpty) {
    SkinFolder folder;
    folder.WriteText("empty.bmp", "");
    folder.WriteText("junk.bmp", "BM this is not a bitmap");
    SkinLayout layout;
    // The same layout is reused across all three files, so each load must also clear the images of
    // the load before it.
    for (const char* bmp : {"absent.bmp", "empty.bmp", "junk.bmp"}) {
        SCOPED_TRACE(bmp);
        SkinSpec spec;
        spec.bmp = bmp;
        folder.WriteSkin("a.xml", spec);
        // A new recorder for each file makes the count of one box per load.
        BoxRecorder boxes;
        EXPECT_TRUE(LoadSkin(layout, kSkinsFolder, u"a.xml"));  // the file itself was read
        EXPECT_FALSE(layout.skinBitmap);
        EXPECT_FALSE(layout.background.image);
        EXPECT_FALSE(layout.elements[PlayButton].onImage);
        EXPECT_FALSE(layout.elements[VolumeKnob].offImage);
        // The height comes from the XML, not from the bitmap, so it survives an unusable bitmap.
        EXPECT_EQ(layout.Height(), 80);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  u"Cannot open the file " + std::u16string(kSkinsFolder) + text::Utf8ToUtf16(bmp));
        EXPECT_EQ(boxes.boxes[0].caption, u"a.xml");
        EXPECT_EQ(boxes.boxes[0].type & MB_ICONHAND, MB_ICONHAND);
    }
}

TEST(SkinLoader, ReloadingKeepsTheNumberOfLiveObjects) {
    SkinFolder folder;
    folder.WriteBitmap();
    folder.WriteSkin("a.xml");
    // The baseline is taken before any layout exists, so everything the layout creates must be
    // gone by the end.
    const int baseline = gfx::LiveObjectCount();
    {
        SkinLayout layout;
        EXPECT_EQ(layout.Height(), 0);
        EXPECT_TRUE(SameRect(layout.elements[PlayButton].hitRect, {0, 0, 0, 0}));
        LoadSkin(layout, kSkinsFolder, u"a.xml");
        const gfx::LiveObjects once = gfx::LiveObjectCounts();
        EXPECT_GT(once.bitmaps, 0);
        // Ten reloads of the same skin must leave every kind of object at the count of one load,
        // so each load must free what the previous one made.
        for (int i = 0; i < 10; ++i) {
            LoadSkin(layout, kSkinsFolder, u"a.xml");
        }
        const gfx::LiveObjects again = gfx::LiveObjectCounts();
        EXPECT_EQ(again.bitmaps, once.bitmaps);
        EXPECT_EQ(again.fonts, once.fonts);
        EXPECT_EQ(again.brushes, once.brushes);
        EXPECT_EQ(again.dcs, once.dcs);
        // ReleaseSkin must return the object count to the baseline and clear the document, and the
        // layout must still accept a later load.
        ReleaseSkin(layout);
        EXPECT_EQ(gfx::LiveObjectCount(), baseline);
        EXPECT_EQ(layout.dom, nullptr);
        LoadSkin(layout, kSkinsFolder, u"a.xml");  // a later load still works
        EXPECT_TRUE(layout.elements[PlayButton].onImage);
    }
    EXPECT_EQ(gfx::LiveObjectCount(), baseline);
}

TEST(SkinLoader, CropAndFontHelpers) {
    // A 4 x 4 bitmap, red everywhere except green at (3, 3).
    const std::vector<std::uint8_t> file =
        bmptest::Write24(4, 4, [](int x, int y) { return x == 3 && y == 3 ? 0x00FF00u : 0xFF0000u; });
    gfx::UniqueBitmap source(gfx::LoadBitmapFromMemory(file.data(), file.size()));
    ASSERT_TRUE(source);
    // The arguments are x, y, width and height: the crop's (1, 1) is the source's (3, 3), and its
    // (3, 3) would be the source's (5, 5), outside the bitmap, which reads as black.
    gfx::UniqueBitmap crop(CropBitmap(source.get(), 2, 2, 4, 4));
    ASSERT_TRUE(crop);
    EXPECT_EQ(gfxtest::BitmapPixel(crop.get(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(gfxtest::BitmapPixel(crop.get(), 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(gfxtest::BitmapPixel(crop.get(), 3, 3), RGB(0, 0, 0));  // outside the source
    // A crop of zero width, or of a null source, gives no bitmap.
    EXPECT_EQ(CropBitmap(source.get(), 0, 0, 0, 4), nullptr);
    EXPECT_EQ(CropBitmap(nullptr, 0, 0, 4, 4), nullptr);

    SkinFont f;
    const struct {
        LONG size;
        LONG height;
    } sizes[] = {{8, -11}, {0, 0}, {-8, -11}, {12, -16}, {2000000000, 0}};
    for (const auto& s : sizes) {
        f.size = s.size;
        gfx::UniqueFont font(CreateSkinFont(f));
        ASSERT_TRUE(font) << s.size;
        if (s.size < 1000) {
            EXPECT_EQ(FontHeight(font), s.height) << s.size;
        }
    }
}

TEST(SkinLoader, EnumeratesSkinFiles) {
    SkinFolder folder;
    folder.WriteText("one.xml", "<a/>");
    // The extension matches in any case, while a .bmp file and a directory named like a skin file
    // are left out.
    folder.WriteText("Two.XML", "<a/>");
    folder.WriteText("three.bmp", "");
    std::filesystem::create_directories(folder.root() / "skins" / "dir.xml");
    std::vector<std::u16string> names = EnumerateSkinFiles(kSkinsFolder);
    // Sorting makes the comparison independent of the order the folder is listed in; "Two.XML"
    // sorts first because 'T' comes before 'o'.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Two.XML", u"one.xml"}));
    EXPECT_TRUE(EnumerateSkinFiles(u"\\nowhere\\").empty());

    // Without settings: "default.xml" in any case, else the first name.
    EXPECT_EQ(DefaultSkinFile(kSkinsFolder), u"Two.XML");
    folder.WriteText("Default.xml", "<a/>");
    EXPECT_EQ(DefaultSkinFile(kSkinsFolder), u"Default.xml");
    // A folder that does not exist gives an empty name, not an error.
    EXPECT_EQ(DefaultSkinFile(u"\\nowhere\\"), u"");
}

}  // namespace
