#include "skin/SkinLoader.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

constexpr char16_t kOtherFailureText[] = u".\n Standard processing of Windows exceptions is needed.\n";

LONG Saturate(long long v) {
    if (v > std::numeric_limits<LONG>::max()) {
        return std::numeric_limits<LONG>::max();
    }
    if (v < std::numeric_limits<LONG>::min()) {
        return std::numeric_limits<LONG>::min();
    }
    return LONG(v);
}

RECT MakeRect(LONG x, LONG y, LONG width, LONG height) {
    return RECT{x, y, Saturate((long long)x + width), Saturate((long long)y + height)};
}

// Reads the properties of one element of the skin file.
class PropertyReader {
public:
    PropertyReader(const CdomImplementation& dom, std::u16string_view element, int id)
        : dom_(dom), element_(element), id_(id) {}

    // A missing number reads as 0: the buffer is cleared before each read.
    LONG Number(std::u16string_view property) const {
        WCHAR buffer[MAX_PATH] = {};
        ReadSkinProperty(dom_, element_, id_, property, buffer, MAX_PATH);
        return ParseSkinNumber(buffer);
    }

    // A missing text reads as empty, so nothing of the skin loaded before lingers (a new skin
    // without "bmp" must not show the old skin's bitmap).
    void Text(std::u16string_view property, WCHAR (&field)[MAX_PATH]) const {
        field[0] = 0;
        ReadSkinProperty(dom_, element_, id_, property, field, MAX_PATH);
    }

    COLORREF Color() const { return RGB(Number(u"R"), Number(u"G"), Number(u"B")); }

private:
    const CdomImplementation& dom_;
    std::u16string_view element_;
    int id_;
};

void ReadElement(const CdomImplementation& dom, int id, SkinElement& e) {
    const PropertyReader p(dom, u"Button", id);
    const LONG xOff = p.Number(u"xResOff");
    const LONG yOff = p.Number(u"yResOff");
    const LONG xOn = p.Number(u"xResOn");
    const LONG yOn = p.Number(u"yResOn");
    const LONG x = p.Number(u"x");
    const LONG y = p.Number(u"y");
    const LONG width = p.Number(u"width");
    const LONG height = p.Number(u"height");
    e.placement = MakeRect(x, y, width, height);
    e.offRect = MakeRect(xOff, yOff, width, height);
    e.onRect = MakeRect(xOn, yOn, width, height);
    const LONG xClick = p.Number(u"xClick");
    const LONG yClick = p.Number(u"yClick");
    const LONG widthClick = p.Number(u"widthClick");
    const LONG heightClick = p.Number(u"heightClick");
    e.hitRect = MakeRect(xClick, yClick, widthClick, heightClick);
    p.Text(u"name", e.name);
}

void ReadFont(const CdomImplementation& dom, int id, SkinFont& f) {
    const PropertyReader p(dom, u"Font", id);
    const LONG x = p.Number(u"x");
    const LONG y = p.Number(u"y");
    const LONG width = p.Number(u"width");
    const LONG height = p.Number(u"height");
    f.rect = MakeRect(x, y, width, height);
    f.color = p.Color();
    f.size = p.Number(u"size");
    p.Text(u"FontName", f.faceName);
    p.Text(u"name", f.name);
    f.font.reset(CreateSkinFont(f));
}

gfx::UniqueBitmap Crop(HBITMAP source, const RECT& r) {
    return gfx::UniqueBitmap(CropBitmap(source, r.left, r.top, RectWidth(r), RectHeight(r)));
}

void CutImages(SkinLayout& layout) {
    HBITMAP source = layout.skinBitmap.get();
    layout.background.image = Crop(source, layout.background.rect);
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        SkinElement& e = layout.elements[id];
        e.onImage = SkinElementHasOnImage(id) ? Crop(source, e.onRect) : gfx::UniqueBitmap();
        e.offImage = SkinElementHasOffImage(id) ? Crop(source, e.offRect) : gfx::UniqueBitmap();
    }
}

void ShowLoadError(const SkinLayout& layout, CdomImplementation::Result result) {
    const std::u16string text = result == CdomImplementation::Result::ParseError
                                    ? layout.dom->rbGetMsgErrUNICODE()
                                    : std::u16string(kOtherFailureText);
    MessageBoxW(nullptr, text.c_str(), layout.skinFile, MB_OK | MB_ICONHAND);
}

}  // namespace

bool SkinElementHasOnImage(int id) { return id >= PlayButton && id <= VolumeKnob; }

bool SkinElementHasOffImage(int id) {
    return id == PlayButton || id == PositionThumb || id == VolumeKnob || id == PlaylistButton;
}

LONG ParseSkinNumber(std::u16string_view s) { return Saturate(text::ParseIntPrefix(s)); }

void ReadSkinProperty(const CdomImplementation& dom, std::u16string_view element, int id,
                      std::u16string_view property, WCHAR* buffer, std::size_t count) {
    if (buffer == nullptr || count == 0) {
        return;
    }
    const std::u16string idText = text::FormatInt(id);
    const CdomNode root = dom.rbGetRootElement();
    for (CdomNode node = root.rbFindNode(element, false); node; node = node.rbFindNode(element, false)) {
        const CdomNode idAttribute = node.getAttributes().getNamedItem(u"id");
        if (!idAttribute || idAttribute.getNodeValue() != idText) {
            continue;
        }
        const CdomNode prop = node.rbFindNode(property, false);
        const CdomNode value = prop ? prop.getFirstChild() : CdomNode();
        if (value) {
            text::Copy(buffer, count, std::u16string_view(value.getNodeValue()));
        }
        return;
    }
}

HBITMAP CropBitmap(HBITMAP bitmap, int left, int top, int width, int height) {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) {
        return nullptr;
    }
    gfx::UniqueDC source(CreateCompatibleDC(nullptr));
    gfx::UniqueDC target(CreateCompatibleDC(nullptr));
    if (!source || !target || width <= 0 || height <= 0) {
        return nullptr;
    }
    gfx::UniqueBitmap crop(CreateBitmap(width, height, info.bmPlanes, info.bmBitsPixel, nullptr));
    if (!crop) {
        return nullptr;
    }
    {
        gfx::Selection from(source.get(), bitmap);
        gfx::Selection to(target.get(), crop.get());
        if (!from.ok() || !to.ok()) {
            return nullptr;
        }
        BitBlt(target.get(), 0, 0, width, height, source.get(), left, top, SRCCOPY);
    }
    return crop.release();
}

HFONT CreateSkinFont(const SkinFont& font) {
    gfx::UniqueDC screen(CreateCompatibleDC(nullptr));
    const int resolution = GetDeviceCaps(screen.get(), LOGPIXELSY);
    // Tenths of a pixel, cut toward zero, then rounded to whole pixels. Sizes beyond any
    // screen are held back before the conversions so they stay defined.
    float t = float(font.size) * 10.0f * float(resolution) * (1.0f / 72.0f);
    t = std::fmax(-1.0e8f, std::fmin(t, 1.0e8f));
    const long long tenths = static_cast<long long>(t);
    const LONG h = static_cast<LONG>(double(tenths < 0 ? -tenths : tenths) * 0.1 + 0.5);

    LOGFONTW lf{};
    lf.lfHeight = -h;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    text::Copy(lf.lfFaceName, LF_FACESIZE, font.faceName);
    return CreateFontIndirectW(&lf);
}

bool LoadSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view skinFile) {
    text::Copy(layout.skinsFolder, MAX_PATH, skinsFolder);
    text::Copy(layout.skinFile, MAX_PATH, skinFile);
    text::Copy(layout.skinPath, MAX_PATH, skinsFolder);
    text::Append(layout.skinPath, MAX_PATH, skinFile);

    if (!layout.dom) {
        layout.dom = std::make_unique<CdomImplementation>();
    }
    CdomImplementation& dom = *layout.dom;
    const CdomImplementation::Result result = dom.createDocument(layout.skinPath);
    if (result != CdomImplementation::Result::Ok) {
        ShowLoadError(layout, result);
    }
    SetCursor(nullptr);  // ends the wait cursor the caller may have shown
    if (dom.getStatusCode() != CdomImplementation::kStatusOk) {
        return true;  // the previous skin stays in use
    }

    // A new skin: the previous one's bitmaps and fonts go before new ones are stored.
    ReleaseSkinImages(layout);

    const PropertyReader header(dom, u"Header", 100);
    header.Text(u"name", layout.skinTitle);
    header.Text(u"bmp", layout.bitmapFile);
    std::u16string bitmapPath(layout.skinsFolder);
    bitmapPath += layout.bitmapFile;
    layout.skinBitmap.reset(SHLoadDIBitmap(bitmapPath.c_str()));
    if (!layout.skinBitmap) {
        // A missing, empty or damaged bitmap would give a blank skin with no hint why.
        const std::u16string message = u"Cannot open the file " + bitmapPath;
        MessageBoxW(nullptr, message.c_str(), layout.skinFile, MB_OK | MB_ICONHAND);
    }

    const PropertyReader background(dom, u"Background", 200);
    layout.background.rect = MakeRect(background.Number(u"x"), background.Number(u"y"),
                                      background.Number(u"width"), background.Number(u"height"));
    background.Text(u"name", layout.background.name);

    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        ReadElement(dom, id, layout.elements[id]);
    }
    layout.transparentColor = PropertyReader(dom, u"TransparentColor", 12).Color();
    layout.peakLeftColor = PropertyReader(dom, u"PeakLColor", 16).Color();
    layout.peakRightColor = PropertyReader(dom, u"PeakRColor", 17).Color();
    ReadFont(dom, 13, layout.timeFont);
    ReadFont(dom, 14, layout.titleFont);

    const PropertyReader volume(dom, u"Volume", 15);
    SkinVolumeDial& dial = layout.volumeDial;
    dial.centerX = volume.Number(u"xCenter");
    dial.centerY = volume.Number(u"yCenter");
    dial.radius = volume.Number(u"radius");
    dial.startAngle = volume.Number(u"degStart");
    dial.endAngle = volume.Number(u"degEnd");
    volume.Text(u"name", dial.name);

    CutImages(layout);
    return true;
}
