// Nodes of a parsed skin document: the small DOM the skin loader walks. Thin value handles
// over pugixml nodes; a default-constructed node is the null node. A node stays valid until
// its CdomImplementation parses another document or is destroyed.
//
// UI thread only (like everything of the skin subsystem); no call throws.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

class CdomNamedNodeMap;

class CdomNode {
public:
    CdomNode() = default;
    explicit CdomNode(pugi::xml_node node) : node_(node) {}
    explicit CdomNode(pugi::xml_attribute attribute) : attribute_(attribute) {}

    bool isNull() const { return !node_ && !attribute_; }
    explicit operator bool() const { return !isNull(); }

    // The first element after this node in document order named name (exactly, with case),
    // or the null node. childrenOnly false searches the rest of the whole document (this
    // node's descendants first); true searches only this node's descendants.
    CdomNode rbFindNode(std::u16string_view name, bool childrenOnly) const;
    CdomNamedNodeMap getAttributes() const;
    // An attribute's value or a text node's text; empty for other nodes.
    std::u16string getNodeValue() const;
    CdomNode getFirstChild() const;
    std::u16string getNodeName() const;

    // Where the node starts in the parsed text (UTF-8 bytes), for diagnostics; -1 if unknown.
    long long sourceOffset() const;
    pugi::xml_node raw() const { return node_; }

private:
    pugi::xml_node node_;
    pugi::xml_attribute attribute_;
};

// The attributes of one element.
class CdomNamedNodeMap {
public:
    CdomNamedNodeMap() = default;
    explicit CdomNamedNodeMap(pugi::xml_node element) : element_(element) {}
    // The attribute named name, or the null node.
    CdomNode getNamedItem(std::u16string_view name) const;

private:
    pugi::xml_node element_;
};
