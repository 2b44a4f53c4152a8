// The skin file parse on arbitrary bytes, without a screen: a file that parses gives a whole
// description whatever was in the record before, the same from the file as from its decoded
// text, with terminated texts and rectangles whose sizes are the file's (held at the 32-bit
// limits); a file that does not parse is reported as such and changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "FuzzSupport.h"
#include "skinfile/SkinParser.h"
#include "skinfile/SkinText.h"

namespace {

// Descriptions are compared byte for byte.
static_assert(std::has_unique_object_representations_v<SkinDescription>);

bool Same(const SkinDescription& a, const SkinDescription& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Terminated(const WCHAR (&text)[MAX_PATH]) {
    return std::find(std::begin(text), std::end(text), 0) != std::end(text);
}

bool Fits32(long long v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool Held(const RECT& r) {
    return r.right == INT32_MAX || r.right == INT32_MIN || r.bottom == INT32_MAX || r.bottom == INT32_MIN;
}

void CheckRect(const RECT& r) { fuzz::Check(Fits32(RectWidth(r)) && Fits32(RectHeight(r))); }

void CheckElement(const SkinElementDescription& e) {
    fuzz::Check(Terminated(e.name));
    for (const RECT* r : {&e.placement, &e.onRect, &e.offRect, &e.hitRect}) {
        CheckRect(*r);
    }
    // Placement, "on" and "off" rectangles take the same width and height from the file.
    const RECT* sized = nullptr;
    for (const RECT* r : {&e.placement, &e.onRect, &e.offRect}) {
        if (Held(*r)) {
            continue;
        }
        if (sized != nullptr) {
            fuzz::Check(RectWidth(*r) == RectWidth(*sized) && RectHeight(*r) == RectHeight(*sized));
        }
        sized = r;
    }
}

void CheckDescription(const SkinDescription& skin) {
    fuzz::Check(Terminated(skin.skinTitle) && Terminated(skin.bitmapFile));
    fuzz::Check(Terminated(skin.background.name));
    CheckRect(skin.background.rect);
    for (const SkinElementDescription& e : skin.elements) {
        CheckElement(e);
    }
    for (const SkinFontDescription* f : {&skin.timeFont, &skin.titleFont}) {
        fuzz::Check(Terminated(f->name) && Terminated(f->faceName));
        CheckRect(f->rect);
        fuzz::Check((f->color & 0xFF000000u) == 0);
    }
    for (COLORREF c : {skin.transparentColor, skin.peakLeftColor, skin.peakRightColor}) {
        fuzz::Check((c & 0xFF000000u) == 0);
    }
    fuzz::Check(Terminated(skin.volumeDial.name));
}

void CheckFailure(const CdomImplementation& dom) {
    fuzz::Check(dom.getStatusCode() != CdomImplementation::kStatusOk);
    fuzz::Check(!dom.rbGetMsgErrUNICODE().empty());
    fuzz::Check(!dom.rbGetRootElement());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::ScratchRoot("skin") / "s.xml";
    fuzz::WriteInput(file, data, size);

    // From the file, over a record full of another skin's leftovers, with a DOM that parsed
    // something before (as the player's one DOM always has).
    auto junk = std::make_unique<SkinDescription>();
    std::memset(static_cast<void*>(junk.get()), 0xA5, sizeof *junk);
    const auto before = std::make_unique<SkinDescription>(*junk);
    CdomImplementation dom;
    auto ignored = std::make_unique<SkinDescription>();
    fuzz::Check(ParseSkinText(dom, u"<Skin/>", *ignored) == CdomImplementation::Result::Ok);
    const CdomImplementation::Result fromFile = ParseSkinFile(dom, u"\\s.xml", *junk);

    // From the decoded text, into a fresh record.
    const std::vector<unsigned char> bytes(data, data + size);
    const auto fresh = std::make_unique<SkinDescription>();
    CdomImplementation textDom;
    const CdomImplementation::Result fromText =
        ParseSkinText(textDom, DecodeSkinText(bytes.data(), bytes.size()), *fresh);

    fuzz::Check((fromFile == CdomImplementation::Result::Ok) ==
                (dom.getStatusCode() == CdomImplementation::kStatusOk));
    if (fromFile != CdomImplementation::Result::Ok) {
        CheckFailure(dom);
        fuzz::Check(Same(*junk, *before));
    }
    if (fromText != CdomImplementation::Result::Ok) {
        CheckFailure(textDom);
        fuzz::Check(Same(*fresh, SkinDescription()));
    }
    if (size > CdomImplementation::kMaxFileBytes) {
        fuzz::Check(fromFile == CdomImplementation::Result::ParseError &&
                    dom.getStatusCode() == CdomImplementation::kStatusFileError);
        return 0;
    }
    fuzz::Check(fromFile == fromText);
    if (fromFile == CdomImplementation::Result::Ok) {
        fuzz::Check(Same(*junk, *fresh));
        CheckDescription(*fresh);
    }
    return 0;
}
