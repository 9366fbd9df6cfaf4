// XML documents for persistence, over pugixml (which only XmlDocument.cpp includes).
//
// Besides well-formed XML the reader accepts what stored documents of this system contain and
// strict parsers reject: element names that begin with a digit ("0", "1" ...), element names with
// "+" and "/" in them (obscured names are Base64), and the character U+0000 in text (the decimal
// separator of older documents), raw or as a character reference. The writer writes U+0000 in a
// text or attribute as "&#0;" (also where the text is a CDATA section), so texts read back exactly
// as they were written, whatever bytes they hold.
#pragma once

#include "platform/Exception.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

KELVARA_EXCEPTION(EXmlParseError, Exception);

class XmlAttribute {
public:
    XmlAttribute() = default;
    explicit operator bool() const { return attr_ != nullptr; }
    std::string Name() const;
    std::string Value() const;
    XmlAttribute Next() const;

private:
    friend class XmlNode;
    explicit XmlAttribute(void* attr) : attr_(attr) {}
    void* attr_ = nullptr;
};

// A handle to an element (or the document) of an XmlDocument; empty when there is none. Every
// operation on an empty handle is harmless and answers nothing.
class XmlNode {
public:
    XmlNode() = default;
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNode&) const = default;

    std::string Name() const;
    bool NameIs(std::string_view name) const;
    bool SameNameAs(const XmlNode& other) const;  // both of one document
    // "element" or "document": the node's kind, for log lines.
    std::string_view KindName() const;
    // The text of the first text or character-data child (empty when there is none).
    std::string Text() const;
    // The names from the document element down to this one, joined with "/".
    std::string Path() const;

    // Element children only; comments and text between them carry no meaning.
    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    XmlNode Parent() const;
    XmlNode Child(std::string_view name) const;
    XmlNode LastChild() const;
    int ChildCount() const;
    int IndexInParent() const;  // position among the parent's element children
    bool IsChildOf(const XmlNode& parent) const;

    XmlAttribute FirstAttribute() const;
    bool HasAttribute(std::string_view name) const;
    std::string Attribute(std::string_view name) const;

    XmlNode AppendChild(std::string_view name);
    // An element holding text, as character data or as one CDATA section.
    XmlNode AppendTextChild(std::string_view name, std::string_view text, bool cdata = false);
    // The element's text, as character data or as one CDATA section (an element without children).
    void SetText(std::string_view text, bool cdata = false);
    void SetAttribute(std::string_view name, std::string_view value);
    void AppendComment(std::string_view text);
    void InsertCommentBefore(std::string_view text);
    // Moves the element behind its last sibling.
    void MoveToEnd();
    void AppendTextNode(std::string_view text);  // raw text node, e.g. a line break between comments

private:
    friend class XmlDocument;
    explicit XmlNode(void* node) : node_(node) {}
    void* node_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses UTF-8 (with or without byte-order mark). EXmlParseError tells what and at which byte.
    void Load(std::string bytes);
    // UTF-8 without byte-order mark, one element per line, two blanks per level.
    std::string Save() const;

    XmlNode DocumentNode() const;
    XmlNode Root() const;  // the document element
    void AppendDeclaration();
    // The document's top-level comments, in order.
    std::vector<std::string> TopLevelComments() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvara
