// The floor the XML loaders are measured against: pugixml parsing a text (comments included) and
// visiting every element's name and text, without building any object.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace kelvara::bench {

inline std::size_t Walk(pugi::xml_node node)
{
    std::size_t n = std::char_traits<char>::length(node.name()) + std::char_traits<char>::length(node.child_value());
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) n += Walk(c);
    return n;
}

// What the walk visited; 0 when the text does not parse.
inline std::size_t ParseAndWalk(const std::string& bytes)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments)) return 0;
    return Walk(doc.document_element());
}

}  // namespace kelvara::bench
