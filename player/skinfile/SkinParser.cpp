/*
 * Reads a skin's XML into a SkinDescription. ParseSkinFile and ParseSkinText build the document
 * through CdomImplementation, and ReadSkinDescription runs only when both the parse result and the
 * status code are ok. It builds one SkinPropertyIndex, a single pre-order walk that records the
 * wanted elements by name and the first element of each id. PropertyReader then reads every number
 * and text through that index, saturating numbers to LONG. ReadSkinProperty walks the document for
 * each lookup and gives the same answers as the index; the index holds pugi nodes, so it is valid
 * only while dom keeps its document.
 */
#include "skinfile/SkinParser.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "platform/text.h"

namespace {

// Clamps a 64-bit value into LONG range, so 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
LONG Saturate(long long v) {
    if (v > std::numeric_limits<LONG>::max()) {
        return std::numeric_limits<LONG>::max();
    }
    if (v < std::numeric_limits<LONG>::min()) {
        return std::numeric_limits<LONG>::min();
    }
    return LONG(v);
}

// The sums are done in long long, so an edge past the LONG range saturates; for example x
// 2147483000 with width 1000 gives right 2147483647.
RECT MakeRect(LONG x, LONG y, LONG width, LONG height) {
    return RECT{x, y, Saturate((long long)x + width), Saturate((long long)y + height)};
}

// Reads the properties of one element of the skin file.
class PropertyReader {
public:
    PropertyReader(const SkinPropertyIndex& index, std::u16string_view element, int id)
        : index_(index), element_(element), id_(id) {}

    // A missing number reads as 0: the buffer is cleared before each read.
    LONG Number(std::u16string_view property) const {
        WCHAR buffer[MAX_PATH] = {};
        index_.Read(element_, id_, property, buffer, MAX_PATH);
        return ParseSkinNumber(buffer);
    }

    // A missing text reads as empty, so nothing of the skin read before lingers (a new skin
    // without "bmp" must not show the old skin's bitmap), not even past the text's end.
    void Text(std::u16string_view property, WCHAR (&field)[MAX_PATH]) const {
        std::fill(std::begin(field), std::end(field), 0);
        index_.Read(element_, id_, property, field, MAX_PATH);
    }

    // Three lookups, one per channel; a channel missing from the file contributes 0.
    COLORREF Color() const { return RGB(Number(u"R"), Number(u"G"), Number(u"B")); }

private:
    const SkinPropertyIndex& index_;
    std::u16string_view element_;
    int id_;
};

// The off and on image rectangles reuse the placement's width and height and differ only in
// origin, while the hit rectangle has its own size.
void ReadElement(const SkinPropertyIndex& dom, int id, SkinElementDescription& e) {
    const PropertyReader p(dom, u"Button", id);
    const LONG xOff = p.Number(u"xResOff");
    const LONG yOff = p.Number(u"yResOff");
    const LONG xOn = p.Number(u"xResOn");
    const LONG yOn = p.Number(u"yResOn");
    const LONG x = p.Number(u"x");
    const LONG y = p.Number(u"y");
    const LONG width = p.Number(u"width");
    const LONG height = p.Number(u"height");
    // For example x 10, y 20, width 30, height 5 gives placement {10, 20, 40, 25}.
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

void ReadFont(const SkinPropertyIndex& dom, int id, SkinFontDescription& f) {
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
}

// Needs both an Ok result and an ok status code; otherwise skin is left untouched and the result
// is passed back unchanged.
CdomImplementation::Result ReadIfParsed(const CdomImplementation& dom, CdomImplementation::Result result,
                                        SkinDescription& skin) {
    if (result == CdomImplementation::Result::Ok && dom.getStatusCode() == CdomImplementation::kStatusOk) {
        ReadSkinDescription(dom, skin);
    }
    return result;
}

}  // namespace

LONG ParseSkinNumber(std::u16string_view s) { return Saturate(text::ParseIntPrefix(s)); }

void ReadSkinProperty(const CdomImplementation& dom, std::u16string_view element, int id,
                      std::u16string_view property, WCHAR* buffer, std::size_t count) {
    // A null buffer or a zero count returns before any lookup, so nothing is written.
    if (buffer == nullptr || count == 0) {
        return;
    }
    // Ids are compared as text, so an attribute "7" matches id 7 but "07" does not.
    const std::u16string idText = text::FormatInt(id);
    const CdomNode root = dom.rbGetRootElement();
    // Each rbFindNode continues forward from the previous match, so elements of this name are
    // tried in document order until one carries the id.
    for (CdomNode node = root.rbFindNode(element, false); node; node = node.rbFindNode(element, false)) {
        const CdomNode idAttribute = node.getAttributes().getNamedItem(u"id");
        if (!idAttribute || idAttribute.getNodeValue() != idText) {
            continue;
        }
        // The property is searched forward from the element, so when the element lacks it, a later
        // element's property of that name is found.
        const CdomNode prop = node.rbFindNode(property, false);
        const CdomNode value = prop ? prop.getFirstChild() : CdomNode();
        if (value) {
            text::Copy(buffer, count, std::u16string_view(value.getNodeValue()));
        }
        // The first element with a matching id ends the search, whether or not it had a value.
        return;
    }
}

SkinPropertyIndex::SkinPropertyIndex(const CdomImplementation& dom,
                                     std::initializer_list<std::u16string_view> elements,
                                     std::initializer_list<std::u16string_view> properties) {
    // operator[] creates empty entries, and the walk records only names already present.
    for (std::u16string_view name : properties) byName_[text::Utf16ToUtf8(name)];
    for (std::u16string_view name : elements) {
        byName_[text::Utf16ToUtf8(name)];
        // Element names also get a map from id text to their first element.
        firstById_[text::Utf16ToUtf8(name)];
    }
    const pugi::xml_node root = dom.rbGetRootElement().raw();
    // Without a root every list stays empty, so each lookup yields the null node.
    if (!root) return;
    // Pre-order from the node after the root to the end of the document, as rbFindNode walks.
    std::size_t order = 0;
    pugi::xml_node n = root;
    for (;;) {
        // Iterative pre-order: descend to the first child, otherwise climb until an ancestor has a
        // next sibling, and stop when the climb passes the top.
        if (pugi::xml_node child = n.first_child()) {
            n = child;
        } else {
            while (n && !n.next_sibling()) n = n.parent();
            if (!n) break;
            n = n.next_sibling();
        }
        // Every node is counted, text nodes included, so each vector's entries are in strictly
        // increasing order.
        ++order;
        if (n.type() != pugi::node_element) continue;
        const auto named = byName_.find(n.name());
        if (named == byName_.end()) continue;
        named->second.push_back(Entry{order, n});
        const auto byId = firstById_.find(n.name());
        if (byId == firstById_.end()) continue;
        // The first attribute named "id", as getNamedItem finds it; none never matches.
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (std::string_view(a.name()) == "id") {
                // try_emplace keeps only the first element of each id, matching the first match
                // that ReadSkinProperty's loop stops at.
                byId->second.try_emplace(a.value(), Entry{order, n});
                break;
            }
        }
    }
}

CdomNode SkinPropertyIndex::PropertyNode(std::u16string_view element, int id,
                                         std::u16string_view property) const {
    const auto elementIds = firstById_.find(text::Utf16ToUtf8(element));
    const auto properties = byName_.find(text::Utf16ToUtf8(property));
    if (elementIds == firstById_.end() || properties == byName_.end()) return {};
    // The id becomes decimal text in UTF-8, the form the attribute values were stored under.
    const auto found = elementIds->second.find(text::Utf16ToUtf8(text::FormatInt(id)));
    if (found == elementIds->second.end()) return {};
    // The first node of the property's name after the element in document order.
    const std::vector<Entry>& candidates = properties->second;
    // Because candidates are sorted by order, upper_bound finds the first property node after the
    // element; for an element at order 40 and entries at 12, 41 and 90, it picks 41.
    const auto prop = std::upper_bound(candidates.begin(), candidates.end(), found->second.order,
                                       [](std::size_t order, const Entry& e) { return order < e.order; });
    return prop == candidates.end() ? CdomNode() : CdomNode(prop->node);
}

void SkinPropertyIndex::Read(std::u16string_view element, int id, std::u16string_view property, WCHAR* buffer,
                             std::size_t count) const {
    if (buffer == nullptr || count == 0) return;
    const CdomNode value = PropertyNode(element, id, property).getFirstChild();
    // When there is no value node the buffer is left as it was, which is why PropertyReader clears
    // it first.
    if (value) text::Copy(buffer, count, std::u16string_view(value.getNodeValue()));
}

SkinPropertyIndex SkinPropertyIndex::ForSkin(const CdomImplementation& dom) {
    return SkinPropertyIndex(dom,
                             {u"Header", u"Background", u"Button", u"TransparentColor", u"PeakLColor",
                              u"PeakRColor", u"Font", u"Volume"},
                             {u"name",       u"bmp",         u"x",       u"y",      u"width",    u"height",
                              u"xResOff",    u"yResOff",     u"xResOn",  u"yResOn", u"xClick",   u"yClick",
                              u"widthClick", u"heightClick", u"R",       u"G",      u"B",        u"size",
                              u"FontName",   u"xCenter",     u"yCenter", u"radius", u"degStart", u"degEnd"});
}

void ReadSkinDescription(const CdomImplementation& document, SkinDescription& skin) {
    // Built once, so every property below costs map lookups instead of a document walk.
    const SkinPropertyIndex dom = SkinPropertyIndex::ForSkin(document);
    // The ids are fixed: Header 100, Background 200, buttons 0 to 11, colours 12, 16 and 17, fonts
    // 13 and 14, volume 15.
    const PropertyReader header(dom, u"Header", 100);
    header.Text(u"name", skin.skinTitle);
    header.Text(u"bmp", skin.bitmapFile);

    const PropertyReader background(dom, u"Background", 200);
    skin.background.rect = MakeRect(background.Number(u"x"), background.Number(u"y"),
                                    background.Number(u"width"), background.Number(u"height"));
    background.Text(u"name", skin.background.name);

    // The id doubles as the SkinElementId role, so elements[id] is indexed by role.
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        ReadElement(dom, id, skin.elements[id]);
    }
    skin.transparentColor = PropertyReader(dom, u"TransparentColor", 12).Color();
    skin.peakLeftColor = PropertyReader(dom, u"PeakLColor", 16).Color();
    skin.peakRightColor = PropertyReader(dom, u"PeakRColor", 17).Color();
    ReadFont(dom, 13, skin.timeFont);
    ReadFont(dom, 14, skin.titleFont);

    const PropertyReader volume(dom, u"Volume", 15);
    SkinVolumeDial& dial = skin.volumeDial;
    dial.centerX = volume.Number(u"xCenter");
    dial.centerY = volume.Number(u"yCenter");
    dial.radius = volume.Number(u"radius");
    dial.startAngle = volume.Number(u"degStart");
    dial.endAngle = volume.Number(u"degEnd");
    volume.Text(u"name", dial.name);
}

CdomImplementation::Result ParseSkinFile(CdomImplementation& dom, std::u16string_view skinPath,
                                         SkinDescription& skin) {
    // The document is built from the file first, and the description is read only when that
    // succeeds.
    return ReadIfParsed(dom, dom.createDocument(skinPath), skin);
}

CdomImplementation::Result ParseSkinText(CdomImplementation& dom, std::u16string_view text,
                                         SkinDescription& skin) {
    return ReadIfParsed(dom, dom.createDocumentFromText(text), skin);
}
