/*
 * Checks a skin file against what the loader reads. It parses the XML, walks every element to note
 * the first of each known name and id, and reports unreadable ids and later duplicates. It then
 * checks each required element's properties, loads the bitmap and the skin layout, and checks that
 * every rectangle cut from the bitmap lies inside it and that the level bars stay inside the level
 * area. Checker collects the problems with line and column; ScanElements must run before
 * CheckProperties and ElementNode, since both look up the first-element map it fills.
 */
#include "SkinCheck.h"

#include <map>
#include <utility>

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/text.h"
#include "skin/SkinLayout.h"
#include "skin/SkinLoader.h"
#include "skinfile/SkinParser.h"
#include "skinfile/xml/CdomImplementation.h"

namespace {

// One element the loader reads, by name and id, with the child properties it needs.
struct Required {
    std::string element;
    int id;
    std::vector<std::string> properties;
};

// Header 100 and Background 200, one Button for each id from 0 below SKIN_ELEMENT_COUNT, then the
// colours, the two fonts and the volume at fixed ids; missing-element reports come out in this
// order.
std::vector<Required> RequiredElements() {
    const std::vector<std::string> button = {"x",          "y",           "width",   "height", "xResOn",
                                             "yResOn",     "xResOff",     "yResOff", "xClick", "yClick",
                                             "widthClick", "heightClick", "name"};
    const std::vector<std::string> font = {"x", "y", "width", "height",   "R",
                                           "G", "B", "size",  "FontName", "name"};
    const std::vector<std::string> colour = {"R", "G", "B"};
    std::vector<Required> r = {{"Header", 100, {"name", "bmp"}},
                               {"Background", 200, {"x", "y", "width", "height", "name"}}};
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        r.push_back({"Button", id, button});
    }
    r.push_back({"TransparentColor", 12, colour});
    r.push_back({"PeakLColor", 16, colour});
    r.push_back({"PeakRColor", 17, colour});
    r.push_back({"Font", 13, font});
    r.push_back({"Font", 14, font});
    r.push_back({"Volume", 15, {"xCenter", "yCenter", "radius", "degStart", "degEnd", "name"}});
    return r;
}

// Only these names are scanned for ids and duplicates; any other element is ignored.
bool IsKnownElement(std::string_view name) {
    for (const char* k : {"Header", "Background", "Button", "TransparentColor", "PeakLColor", "PeakRColor",
                          "Font", "Volume"}) {
        if (name == k) {
            return true;
        }
    }
    return false;
}

// Text properties are exempt from the number check, and are reported as reading empty rather than
// 0 when missing.
bool IsTextProperty(std::string_view p) { return p == "name" || p == "bmp" || p == "FontName"; }

// Tab through carriage return covers \t, \n, \v, \f and \r.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A number as a skin author means it: optional spaces and sign, digits, optional spaces, and
// within 32 bits.
bool IsCleanNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digitsAt = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        // Stops once the magnitude passes 2147483648, the size of the most negative 32-bit int,
        // which also keeps v from overflowing on a long run of digits.
        if (v > 2147483648LL) return false;
        ++i;
    }
    // No digits, as in an empty string or a bare sign, is not a number.
    if (i == digitsAt) return false;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return i == s.size();
}

// One step of a pre-order walk: the first child, else the next sibling of the node or its nearest
// ancestor that has one; a null node ends the walk.
pugi::xml_node Next(pugi::xml_node n) {
    if (pugi::xml_node c = n.first_child()) return c;
    while (n) {
        if (pugi::xml_node s = n.next_sibling()) return s;
        n = n.parent();
    }
    return {};
}

class Checker {
public:
    // Holds the parsed document by reference, so the document must outlive the checker.
    explicit Checker(const CdomImplementation& dom) : dom_(dom), index_(SkinPropertyIndex::ForSkin(dom)) {}

    void Report(pugi::xml_node at, std::string message) {
        // A null node gives a default Location, for problems that belong to no single element,
        // such as a missing one.
        const auto where = at ? dom_.locate(CdomNode(at)) : CdomImplementation::Location{};
        problems.push_back({where.line, where.column, std::move(message)});
    }
    int LineOf(pugi::xml_node n) const { return dom_.locate(CdomNode(n)).line; }

    // Elements the loader looks for: ids that can never match, and later duplicates.
    void ScanElements(pugi::xml_node root) {
        for (pugi::xml_node n = Next(root); n; n = Next(n)) {
            if (n.type() != pugi::node_element || !IsKnownElement(n.name())) {
                continue;
            }
            const std::string name = n.name();
            const pugi::xml_attribute id = n.attribute("id");
            if (!id) {
                Report(n, "<" + name + "> has no id and is never read");
                continue;
            }
            const std::string idText = id.value();
            const LONG number = ParseSkinNumber(text::Utf8ToUtf16(idText));
            // The id must be a clean number that prints back as the same text: first_ is keyed by
            // the id text and looked up with std::to_string, so "07" or " 7" would never be found
            // and is reported as unread.
            if (!IsCleanNumber(idText) || std::to_string(number) != idText) {
                Report(n, "unparsable id \"" + idText + "\" of <" + name +
                              ">: ids are plain decimal numbers, so this element is never read");
                continue;
            }
            // The first element of each name and id wins; a later one is reported with the first's
            // line.
            auto [it, added] = first_.emplace(std::make_pair(name, idText), n);
            if (!added) {
                Report(n, "duplicated " + name + " " + idText + " (first at line " +
                              std::to_string(LineOf(it->second)) + "); this one is never read");
            }
        }
    }

    void CheckProperties(const Required& r) {
        const std::string what = r.element + " " + std::to_string(r.id);
        // Same key ScanElements stored: the name and the id's decimal text.
        auto found = first_.find({r.element, std::to_string(r.id)});
        if (found == first_.end()) {
            Report(pugi::xml_node(),
                   "missing element <" + r.element + " id=\"" + std::to_string(r.id) + "\">");
            return;
        }
        const pugi::xml_node element = found->second;
        for (const std::string& p : r.properties) {
            std::vector<pugi::xml_node> children;
            // Collected in document order, so children[0] is the copy the report treats as read.
            for (pugi::xml_node c : element.children(p.c_str())) {
                children.push_back(c);
            }
            if (children.empty()) {
                std::string message = "missing property <" + p + "> in " + what;
                // What the loader reads instead, found as it finds it (one walk for the skin).
                const CdomNode borrowed =
                    index_.PropertyNode(text::Utf8ToUtf16(r.element), r.id, text::Utf8ToUtf16(p));
                if (borrowed) {
                    message += " (the loader takes the one at line " +
                               std::to_string(LineOf(borrowed.raw())) + " instead)";
                } else {
                    message += IsTextProperty(p) ? " (reads as empty)" : " (reads as 0)";
                }
                Report(element, message);
                continue;
            }
            if (children.size() > 1) {
                Report(children[1],
                       "duplicated property <" + p + "> in " + what + "; only the first is read");
            }
            // Only the property's first child node is looked at: a nested element or comment there
            // makes it hold no text.
            const pugi::xml_node value = children[0].first_child();
            if (!value) {
                Report(children[0], "empty property <" + p + "> in " + what + " (read as missing)");
            } else if (value.type() != pugi::node_pcdata && value.type() != pugi::node_cdata) {
                Report(children[0], "property <" + p + "> in " + what + " holds no text");
            } else if (!IsTextProperty(p) && !IsCleanNumber(value.value())) {
                Report(children[0], "unparsable number \"" + std::string(value.value()) + "\" in <" + p +
                                        "> of " + what + " (reads as " +
                                        std::to_string(ParseSkinNumber(text::Utf8ToUtf16(value.value()))) +
                                        ")");
            }
        }
    }

    // Null when the element is missing or every copy had an unreadable id.
    pugi::xml_node ElementNode(const std::string& name, int id) const {
        auto it = first_.find({name, std::to_string(id)});
        return it == first_.end() ? pugi::xml_node() : it->second;
    }

    void CheckInside(pugi::xml_node at, const std::string& what, const RECT& r, const BITMAP& bitmap) {
        const long long w = RectWidth(r), h = RectHeight(r);
        const std::string where = "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
                                  std::to_string(w) + " x " + std::to_string(h) + ")";
        // Emptiness is checked before bounds so a rectangle gets one report; right and bottom are
        // exclusive, so a bitmap 100 wide allows right up to 100.
        if (w <= 0 || h <= 0) {
            Report(at, what + " " + where + " is empty");
        } else if (r.left < 0 || r.top < 0 || r.right > bitmap.bmWidth || r.bottom > bitmap.bmHeight) {
            Report(at, what + " " + where + " lies outside the bitmap (" + std::to_string(bitmap.bmWidth) +
                           " x " + std::to_string(bitmap.bmHeight) + ")");
        }
    }

    // A level update repaints only the level area, so a bar drawn outside it is refreshed only
    // by the next full repaint. Each bar takes the area's width as its length and the left
    // bar's height, as the renderer draws it.
    void CheckLevelBars(const SkinLayout& layout) {
        const RECT area = layout.elements[LevelArea].placement;
        const long long length = RectWidth(area);
        const long long height = RectHeight(layout.elements[LeftLevelBar].placement);
        if (length <= 0 || height <= 0) {
            return;  // an empty area or bar draws nothing
        }
        for (int id : {int(LeftLevelBar), int(RightLevelBar)}) {
            const pugi::xml_node at = ElementNode("Button", id);
            const RECT bar = layout.elements[id].placement;
            // Bars are anchored at their right edge and top: with right 120 and an area 100 wide
            // the bar starts at 20, and reaches down by the left bar's height.
            const long long left = bar.right - length, bottom = bar.top + height;
            // A bar with no readable element is skipped; its absence is reported elsewhere.
            if (!at || (left >= area.left && bar.top >= area.top && bar.right <= area.right &&
                        bottom <= area.bottom)) {
                continue;
            }
            Report(at, std::string(id == LeftLevelBar ? "left" : "right") + " level bar " +
                           Where(left, bar.top, length, height) + " lies outside the level area (Button 9) " +
                           Where(area.left, area.top, length, RectHeight(area)) +
                           ": level updates do not repaint it");
        }
    }

    static std::string Where(long long left, long long top, long long width, long long height) {
        return "(" + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(width) +
               " x " + std::to_string(height) + ")";
    }

    std::vector<SkinProblem> problems;

private:
    const CdomImplementation& dom_;
    const SkinPropertyIndex index_;
    // First element of each name and id text, filled by ScanElements.
    std::map<std::pair<std::string, std::string>, pugi::xml_node> first_;
};

}  // namespace

std::vector<SkinProblem> CheckSkin(std::u16string_view skinsFolder, std::u16string_view skinFile) {
    // The folder is joined without a separator, so it must end with one, as the "\\" RenderCommand
    // passes does.
    const std::u16string path = std::u16string(skinsFolder) + std::u16string(skinFile);
    CdomImplementation dom;
    // An unparsable document gives a single problem at the parser's position and no further
    // checks.
    if (dom.createDocument(path) != CdomImplementation::Result::Ok) {
        const auto at = dom.errorLocation();
        return {{at.line, at.column, text::Utf16ToUtf8(dom.rbGetMsgErrUNICODE())}};
    }
    Checker check(dom);
    check.ScanElements(dom.rbGetRootElement().raw());
    for (const Required& r : RequiredElements()) {
        check.CheckProperties(r);
    }

    // The bitmap, and every rectangle cut from it.
    WCHAR bmp[MAX_PATH] = {};
    ReadSkinProperty(dom, u"Header", 100, u"bmp", bmp, MAX_PATH);
    if (bmp[0] == 0) {
        return check.problems;  // already reported as missing
    }
    const pugi::xml_node header = check.ElementNode("Header", 100);
    // bmpNode is null when the Header or its bmp child is absent, and bitmap problems then carry
    // no position.
    const pugi::xml_node bmpNode = header ? header.child("bmp") : pugi::xml_node();
    const std::u16string bitmapPath = std::u16string(skinsFolder) + bmp;
    const std::string bmpName = text::Utf16ToUtf8(bmp);
    // Existence is checked apart from reading so a missing file and an unreadable one get
    // different messages.
    if (GetFileAttributesW(bitmapPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        check.Report(bmpNode, "bitmap \"" + bmpName + "\" is missing");
        return check.problems;
    }
    gfx::UniqueBitmap bitmap(SHLoadDIBitmap(bitmapPath.c_str()));
    BITMAP info{};
    // info gets the bitmap's width and height, the bounds every rectangle below is checked
    // against.
    if (!bitmap || GetObjectW(bitmap.get(), sizeof info, &info) == 0) {
        check.Report(bmpNode, "bitmap \"" + bmpName + "\" cannot be read (not a BMP file this player reads)");
        return check.problems;
    }
    SkinLayout layout;
    // The player's loader computes the rectangles, so they are checked as the player will use
    // them, not as the XML spells them.
    LoadSkin(layout, skinsFolder, skinFile);
    if (const pugi::xml_node background = check.ElementNode("Background", 200)) {
        check.CheckInside(background, "background", layout.background.rect, info);
    }
    for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
        const pugi::xml_node at = check.ElementNode("Button", id);
        if (!at) {
            continue;  // reported as missing already
        }
        const std::string what = "Button " + std::to_string(id);
        // Each Button checks only the on and off images its id has.
        if (SkinElementHasOnImage(id)) {
            check.CheckInside(at, what + " \"on\" image", layout.elements[id].onRect, info);
        }
        if (SkinElementHasOffImage(id)) {
            check.CheckInside(at, what + " \"off\" image", layout.elements[id].offRect, info);
        }
    }
    check.CheckLevelBars(layout);
    return check.problems;
}
