/*
 * Turns a skin file into a filled SkinLayout. LoadSkin stores the names and path and parses the
 * file into a heap-allocated description. When the implementation's status is OK, ApplySkin
 * releases the old images, loads the bitmap, copies the records and colours, makes both fonts and
 * cuts the element images out of the bitmap. Problems are collected as SkinLoadMessages and shown
 * in order by ShowSkinLoadMessages, either from the three-argument LoadSkin or later by the
 * caller.
 */
#include "skin/SkinLoader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

constexpr char16_t kOtherFailureText[] = u".\n Standard processing of Windows exceptions is needed.\n";

gfx::UniqueBitmap Crop(HBITMAP source, const RECT& r) {
    return gfx::UniqueBitmap(CropBitmap(source, r.left, r.top, RectWidth(r), RectHeight(r)));
}

void CutImages(SkinLayout& layout) {
    HBITMAP source = layout.skinBitmap.get();
    layout.background.image = Crop(source, layout.background.rect);
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        SkinElement& e = layout.elements[id];
        // When the bitmap failed to load, CropBitmap returns null, so every image ends up null;
        // elements with no image of a kind get null too.
        e.onImage = SkinElementHasOnImage(id) ? Crop(source, e.onRect) : gfx::UniqueBitmap();
        e.offImage = SkinElementHasOffImage(id) ? Crop(source, e.offRect) : gfx::UniqueBitmap();
    }
}

void NoteLoadError(const SkinLayout& layout, CdomImplementation::Result result, SkinLoadMessages& messages) {
    // Only a parse error has text from the XML library; every other failure gets the fixed text.
    // The caption is the skin file name LoadSkin stored.
    const std::u16string text = result == CdomImplementation::Result::ParseError
                                    ? layout.dom->rbGetMsgErrUNICODE()
                                    : std::u16string(kOtherFailureText);
    messages.push_back({text, layout.skinFile});
}

template <std::size_t N>
void CopyText(WCHAR (&to)[N], const WCHAR (&from)[N]) {
    // Both arrays are taken by size N, so arrays of different lengths do not compile; the whole
    // array, terminator and all, is copied.
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

void SetFont(SkinFont& font, const SkinFontDescription& description) {
    static_cast<SkinFontDescription&>(font) = description;
    // The description is copied first because CreateSkinFont reads the size and face name from
    // this combined record.
    font.font.reset(CreateSkinFont(font));
}

// Stores a parsed skin in the layout and makes what it draws with: the bitmap, the fonts and
// the images cut from the bitmap. The previous skin's bitmaps and fonts go first.
void ApplySkin(SkinLayout& layout, const SkinDescription& skin, SkinLoadMessages& messages) {
    ReleaseSkinImages(layout);

    CopyText(layout.skinTitle, skin.skinTitle);
    CopyText(layout.bitmapFile, skin.bitmapFile);
    std::u16string bitmapPath(layout.skinsFolder);
    bitmapPath += layout.bitmapFile;
    layout.skinBitmap.reset(SHLoadDIBitmap(bitmapPath.c_str()));
    if (!layout.skinBitmap) {
        // A missing, empty or damaged bitmap would give a blank skin with no hint why.
        messages.push_back({u"Cannot open the file " + bitmapPath, layout.skinFile});
    }

    static_cast<SkinBackgroundDescription&>(layout.background) = skin.background;
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        static_cast<SkinElementDescription&>(layout.elements[id]) = skin.elements[id];
    }
    layout.transparentColor = skin.transparentColor;
    layout.peakLeftColor = skin.peakLeftColor;
    layout.peakRightColor = skin.peakRightColor;
    SetFont(layout.timeFont, skin.timeFont);
    SetFont(layout.titleFont, skin.titleFont);
    layout.volumeDial = skin.volumeDial;

    CutImages(layout);
}

}  // namespace

// Depends on the order of the element ids: "on" images belong to every id from PlayButton through
// VolumeKnob.
bool SkinElementHasOnImage(int id) { return id >= PlayButton && id <= VolumeKnob; }

bool SkinElementHasOffImage(int id) {
    return id == PlayButton || id == PositionThumb || id == VolumeKnob || id == PlaylistButton;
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
    // Same planes and bits per pixel as the source, so the crop has the source's pixel format.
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
    // For example, size 10 at 96 pixels per inch gives t = 10 * 10 * 96 / 72 = 133.3, tenths 133,
    // and h = 13.3 + 0.5 cut to 13. A size of -10 gives the same 13, as the sign is dropped.
    const LONG h = static_cast<LONG>(double(tenths < 0 ? -tenths : tenths) * 0.1 + 0.5);

    LOGFONTW lf{};
    // A negative height asks GDI to match the character height rather than the cell height.
    lf.lfHeight = -h;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    text::Copy(lf.lfFaceName, LF_FACESIZE, font.faceName);
    return CreateFontIndirectW(&lf);
}

bool LoadSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view skinFile) {
    SkinLoadMessages messages;
    // Messages are shown only after the load returns, whether it parsed or not.
    const bool parsed = LoadSkin(layout, skinsFolder, skinFile, messages);
    ShowSkinLoadMessages(messages);
    return parsed;
}

void ShowSkinLoadMessages(const SkinLoadMessages& messages) {
    for (const SkinLoadMessage& message : messages) {
        MessageBoxW(nullptr, message.text.c_str(), message.caption.c_str(), MB_OK | MB_ICONHAND);
    }
}

bool LoadSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view skinFile,
              SkinLoadMessages& messages) {
    // Stored before parsing, even when the parse then fails: the error caption uses skinFile, and
    // ApplySkin builds the bitmap path from skinsFolder.
    text::Copy(layout.skinsFolder, MAX_PATH, skinsFolder);
    text::Copy(layout.skinFile, MAX_PATH, skinFile);
    text::Copy(layout.skinPath, MAX_PATH, skinsFolder);
    text::Append(layout.skinPath, MAX_PATH, skinFile);

    if (!layout.dom) {
        layout.dom = std::make_unique<CdomImplementation>();
    }
    // About 11 KB of fixed text buffers: kept off the UI thread's stack.
    const auto skin = std::make_unique<SkinDescription>();
    const CdomImplementation::Result result = ParseSkinFile(*layout.dom, layout.skinPath, *skin);
    if (result != CdomImplementation::Result::Ok) {
        NoteLoadError(layout, result, messages);
    }
    SetCursor(nullptr);  // ends the wait cursor the caller may have shown
    // The outcome is taken from the implementation's status code; result only chooses whether a
    // message is noted.
    if (layout.dom->getStatusCode() != CdomImplementation::kStatusOk) {
        return false;  // the previous skin stays in use
    }
    ApplySkin(layout, *skin, messages);
    return true;
}
