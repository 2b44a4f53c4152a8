// The parse of a skin file: the XML into a SkinDescription, every property the loader reads, in
// the loader's order. Needs no screen: only the platform's core (files, text) and pugixml.
//
// UI thread only, like the XML library it drives (tools and fuzz targets use their own
// CdomImplementation on their own thread). Nothing throws.
//
// The parse is quiet about missing parts: a property that cannot be found reads as 0 (numbers)
// or empty (texts), so nothing of a description filled before lingers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "skinfile/SkinDescription.h"
#include "skinfile/xml/CdomImplementation.h"

// Parses the file at skinPath (a device path) into dom and, when that succeeds, reads the whole
// description into skin. On failure skin is left as it was; the result, dom's status code and
// its error text say why.
CdomImplementation::Result ParseSkinFile(CdomImplementation& dom, std::u16string_view skinPath,
                                         SkinDescription& skin);
// The same for text already decoded by the skin text rule (DecodeSkinText).
CdomImplementation::Result ParseSkinText(CdomImplementation& dom, std::u16string_view text,
                                         SkinDescription& skin);

// Reads every property of the description from dom's current document.
void ReadSkinDescription(const CdomImplementation& dom, SkinDescription& skin);

// Copies the text of property `property` of the first element `element` whose "id" attribute
// is exactly the decimal form of id into buffer (count units, always terminated, cut to fit).
// Leaves the buffer unchanged when the element or the property is not found. The property is
// the first element of that name after the skin element in document order (normally its own
// child), and its value is its first child's text.
void ReadSkinProperty(const CdomImplementation& dom, std::u16string_view element, int id,
                      std::u16string_view property, WCHAR* buffer, std::size_t count);

// ReadSkinProperty's lookups for a whole description without walking the document for each:
// one walk notes, in document order, the elements of the names asked for, and for each element
// name the first element of each id. Read gives exactly what ReadSkinProperty gives, so a skin
// of many elements (up to the 4 MB file limit) costs one walk, not one walk per property.
// Valid while dom keeps its document.
class SkinPropertyIndex {
public:
    SkinPropertyIndex(const CdomImplementation& dom, std::initializer_list<std::u16string_view> elements,
                      std::initializer_list<std::u16string_view> properties);
    // The index of every element and property name a skin description is read from.
    static SkinPropertyIndex ForSkin(const CdomImplementation& dom);
    void Read(std::u16string_view element, int id, std::u16string_view property, WCHAR* buffer,
              std::size_t count) const;
    // The node Read takes the value from (its first child's text), or the null node.
    CdomNode PropertyNode(std::u16string_view element, int id, std::u16string_view property) const;

private:
    struct Entry {
        std::size_t order = 0;  // position in document order (the root is 0)
        pugi::xml_node node;
    };
    std::unordered_map<std::string, std::vector<Entry>> byName_;
    std::unordered_map<std::string, std::unordered_map<std::string, Entry>> firstById_;
};

// Decimal number of a property text: optional white space and sign, then digits (anything
// after them ignored); any other text gives 0. Saturates at the 32-bit limits.
LONG ParseSkinNumber(std::u16string_view text);
