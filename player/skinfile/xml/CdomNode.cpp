/*
 * Implements the node handles over pugixml. Searches walk the tree in pre-order and compare names
 * after converting the UTF-16 query to UTF-8, and values are converted back to UTF-16. A handle
 * holds either a node or an attribute. Attribute handles have a null node_, so they have no
 * children, no attribute map and offset -1.
 */
#include "skinfile/xml/CdomNode.h"

#include "platform/text.h"

namespace {

// The node after n in document order (pre-order), not leaving below `limit` when given.
pugi::xml_node NextInDocumentOrder(pugi::xml_node n, pugi::xml_node limit) {
    if (pugi::xml_node child = n.first_child()) {
        return child;
    }
    // Climbing stops at limit, so limit's own siblings are never visited. For limit A holding B(C)
    // and D, a walk from C goes to D and then ends at A.
    while (n && n != limit) {
        if (pugi::xml_node sibling = n.next_sibling()) {
            return sibling;
        }
        n = n.parent();
    }
    return {};
}

}  // namespace

CdomNode CdomNode::rbFindNode(std::u16string_view name, bool childrenOnly) const {
    if (!node_) {
        return {};
    }
    const std::string wanted = text::Utf16ToUtf8(name);
    // A null limit lets the walk run on to the end of the whole document.
    const pugi::xml_node limit = childrenOnly ? node_ : pugi::xml_node();
    for (pugi::xml_node n = NextInDocumentOrder(node_, limit); n; n = NextInDocumentOrder(n, limit)) {
        // Only elements match, by exact byte comparison of the UTF-8 names.
        if (n.type() == pugi::node_element && wanted == n.name()) {
            return CdomNode(n);
        }
    }
    return {};
}

CdomNamedNodeMap CdomNode::getAttributes() const {
    // Text nodes and attribute handles are not elements, so they get an empty map whose lookups
    // return null.
    return CdomNamedNodeMap(node_.type() == pugi::node_element ? node_ : pugi::xml_node());
}

std::u16string CdomNode::getNodeValue() const {
    if (attribute_) {
        return text::Utf8ToUtf16(attribute_.value());
    }
    if (node_.type() == pugi::node_pcdata || node_.type() == pugi::node_cdata) {
        return text::Utf8ToUtf16(node_.value());
    }
    return {};
}

CdomNode CdomNode::getFirstChild() const {
    if (!node_) {
        return {};
    }
    pugi::xml_node child = node_.first_child();
    return child ? CdomNode(child) : CdomNode();
}

std::u16string CdomNode::getNodeName() const {
    // For an attribute handle, the attribute's name is used instead of the (null) node's name.
    return text::Utf8ToUtf16(attribute_ ? attribute_.name() : node_.name());
}

long long CdomNode::sourceOffset() const { return node_ ? static_cast<long long>(node_.offset_debug()) : -1; }

CdomNode CdomNamedNodeMap::getNamedItem(std::u16string_view name) const {
    if (!element_) {
        return {};
    }
    const std::string wanted = text::Utf16ToUtf8(name);
    for (pugi::xml_attribute a = element_.first_attribute(); a; a = a.next_attribute()) {
        // When names repeat, the first attribute in document order wins.
        if (wanted == a.name()) {
            return CdomNode(a);
        }
    }
    return {};
}
