#include "CommonUtils/persistence/XmlDocument.h"

#include "platform/Format.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>

namespace kelvara {

// ---- What strict XML rejects, and what pugixml cannot hold
//
// Before parsing, the few things pugixml cannot take are replaced by bytes that cannot stand in
// their place in well-formed UTF-8, and the readers below map them back:
//   a digit that starts an element name   -> 0x80 + the digit
//   "+" in an element name                -> 0x8A
//   "/" in an element name (not "/>")     -> 0x8B
// In a name these bytes only stand where UTF-8 has no continuation byte (at the start or after a
// complete character).
//
// pugixml keeps every value as a C string, so U+0000 would cut it. Values hold it as the pair
// 0xFF "0", and a 0xFF byte of the document itself (UTF-8 has none, a damaged text may) as the pair
// 0xFF 0xFF, so that neither is taken for the other. The writer does the same and Save() turns the
// pairs back: U+0000 into "&#0;" (a CDATA section is closed around it, pair 0xFF "1"), 0xFF into
// itself.

namespace {

constexpr unsigned char kDigit0 = 0x80;
constexpr unsigned char kPlus = 0x8A;
constexpr unsigned char kSlash = 0x8B;
constexpr char kEscape = '\xFF';
constexpr char kNulInText = '0';
constexpr char kNulInCdata = '1';
// Deeper than any document of persistent objects nests (their own bound is far below): refused
// before the parser builds a node for every level.
constexpr int kMaxDepth = 4096;

pugi::xml_node Node(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
pugi::xml_attribute Attr(void* p) { return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(p)); }

// Bytes that continue an element name (besides "+" and "/", which are mapped).
constexpr std::array<bool, 256> kNameChar = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
    for (char c : {' ', '\t', '\r', '\n', '>', '<', '/', '+', '&', '\0'}) t[static_cast<unsigned char>(c)] = false;
    return t;
}();

// Length of a character reference to U+0000 at the start of s ("&#0;", "&#x00;" ...), else 0.
std::size_t NulReferenceLength(std::string_view s)
{
    if (s.size() < 4 || s[1] != '#') return 0;
    std::size_t i = 2;
    if (s[i] == 'x' || s[i] == 'X') ++i;
    const std::size_t digits = i;
    while (i < s.size() && s[i] == '0') ++i;
    return i > digits && i < s.size() && s[i] == ';' ? i + 1 : 0;
}

// A value as pugixml keeps it. In names and comments U+0000 cannot be written and still cuts.
enum class ValueKind { Text, Cdata, Name };
std::string Escape(std::string_view value, ValueKind kind)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == kEscape) {
            out += kEscape;
            out += kEscape;
        } else if (c == '\0' && kind != ValueKind::Name) {
            out += kEscape;
            out += kind == ValueKind::Cdata ? kNulInCdata : kNulInText;
        } else {
            out += c;
        }
    }
    return out;
}

// Rewrites the document in place, and refuses one nested deeper than kMaxDepth. Each 0xFF and U+0000 grows by one byte, so the document is first
// moved up by their number: the write position then never passes the read position ("&#0;" and the
// name mapping never grow). Without any of them, nor a character reference, only the markup is
// visited, from one "<" to the next.
void Prepare(std::string& doc)
{
    const std::size_t n = doc.size();
    // Documents hardly ever hold either byte: two scans of the library's find answer that at once.
    std::size_t growth = 0;
    if (doc.find(kEscape) != std::string::npos || doc.find('\0') != std::string::npos)
        for (char c : doc) growth += c == kEscape || c == '\0';
    doc.insert(0, growth, ' ');
    char* p = doc.data();
    const std::string_view all(p, doc.size());
    std::size_t r = growth, w = 0;
    int depth = 0;
    // p[r, end) to w, with 0xFF and U+0000 as their pairs.
    auto copy = [&](std::size_t end) {
        if (growth == 0) {
            if (w != r) std::memmove(p + w, p + r, end - r);
            w += end - r;
            r = end;
            return;
        }
        for (; r < end; ++r) {
            const char c = p[r];
            if (c == kEscape || c == '\0') {
                p[w++] = kEscape;
                p[w++] = c == kEscape ? kEscape : kNulInText;
            } else {
                p[w++] = c;
            }
        }
    };
    // The markup that starts at r (a "<").
    auto markup = [&] {
        if (r + 1 < all.size() && (p[r + 1] == '!' || p[r + 1] == '?')) {
            std::size_t close;
            if (all.compare(r, 4, "<!--") == 0) {
                close = all.find("-->", r + 4);
                close = close == std::string_view::npos ? all.size() : close + 3;
            } else if (all.compare(r, 9, "<![CDATA[") == 0) {
                close = all.find("]]>", r + 9);
                close = close == std::string_view::npos ? all.size() : close + 3;
            } else {
                close = all.find('>', r + 2);
                close = close == std::string_view::npos ? all.size() : close + 1;
            }
            copy(close);
            return;
        }
        p[w++] = p[r++];  // "<"
        const bool endTag = r < all.size() && p[r] == '/';
        if (endTag) p[w++] = p[r++];
        if (r < all.size() && p[r] >= '0' && p[r] <= '9') {
            p[w++] = static_cast<char>(kDigit0 + (p[r] - '0'));
            ++r;
        }
        while (r < all.size()) {
            std::size_t end = r;
            while (end < all.size() && kNameChar[static_cast<unsigned char>(p[end])]) ++end;
            copy(end);
            if (r < all.size() && (p[r] == '+' || (p[r] == '/' && r + 1 < all.size() && p[r + 1] != '>'))) {
                p[w++] = p[r] == '+' ? static_cast<char>(kPlus) : static_cast<char>(kSlash);
                ++r;
            } else {
                break;
            }
        }
        if (endTag) {
            --depth;
            return;
        }
        // A start tag opens a level unless it ends in "/>". The look for its end stops at the next
        // "<" (which no attribute value may hold), so no byte is looked at more than a few times; a
        // quoted value is passed over whole, up to that "<" at most.
        std::size_t end = r, limit = std::string_view::npos;
        while (end < all.size() && p[end] != '<' && p[end] != '>') {
            const char c = p[end++];
            if (c != '"' && c != '\'') continue;
            if (limit == std::string_view::npos) limit = std::min(all.find('<', end), all.size());
            const void* close = std::memchr(p + end, c, limit - end);
            end = close ? static_cast<std::size_t>(static_cast<const char*>(close) - p) + 1 : limit;
        }
        const bool selfClosing = end < all.size() && p[end] == '>' && p[end - 1] == '/';
        if (!selfClosing && ++depth > kMaxDepth)
            throw EXmlParseError(Format("XML parse error: elements nested deeper than %d levels", {kMaxDepth}));
    };

    if (growth == 0 && all.find("&#") == std::string_view::npos) {
        for (const void* lt; r < n && (lt = std::memchr(p + r, '<', n - r)) != nullptr;) {
            r = w = static_cast<std::size_t>(static_cast<const char*>(lt) - p);
            markup();
        }
        return;
    }
    while (r < all.size()) {
        std::size_t end = r;
        while (end < all.size() && p[end] != '<' && p[end] != '&') ++end;
        copy(end);
        if (r >= all.size()) break;
        if (p[r] == '&') {
            const std::size_t len = NulReferenceLength(all.substr(r));
            if (len) {
                p[w++] = kEscape;
                p[w++] = kNulInText;
                r += len;
            } else {
                p[w++] = p[r++];
            }
        } else {
            markup();
        }
    }
    doc.resize(w);
}

// A value as pugixml keeps it, back to what it stands for.
std::string UnmapText(std::string_view value)
{
    if (value.find(kEscape) == std::string_view::npos) return std::string(value);
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == kEscape && i + 1 < value.size()) {
            ++i;
            result += value[i] == kEscape ? kEscape : '\0';
        } else {
            result += value[i];
        }
    }
    return result;
}

// The same for a value as pugixml hands it out; one pass finds its end or its first pair.
std::string UnmapText(const char* value)
{
    const char* stop = ::strchrnul(value, kEscape);
    if (*stop == '\0') return std::string(value, stop);
    return UnmapText(std::string_view(value));
}

std::string UnmapName(const char* name)
{
    std::string result;
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    bool first = true;
    while (*p) {
        const unsigned char c = *p;
        if (c == static_cast<unsigned char>(kEscape)) {  // a pair, unmapped below
            result += static_cast<char>(*p++);
            if (*p) result += static_cast<char>(*p++);
        } else if (c >= 0xC0) {  // a lead byte and its continuation bytes
            const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            for (int k = 0; k < len && *p; ++k) result += static_cast<char>(*p++);
        } else if (c >= kDigit0 && c < kDigit0 + 10 && first) {
            result += static_cast<char>('0' + (c - kDigit0));
            ++p;
        } else if (c == kPlus) {
            result += '+';
            ++p;
        } else if (c == kSlash) {
            result += '/';
            ++p;
        } else {
            result += static_cast<char>(c);
            ++p;
        }
        first = false;
    }
    return UnmapText(result);
}

bool NeedsUnmap(const char* name)
{
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if ((*p >= kDigit0 && *p <= kSlash) || *p == static_cast<unsigned char>(kEscape)) return true;
    return false;
}

// The element at or after c among its siblings (the type of no node is node_null).
pugi::xml_node ElementFrom(pugi::xml_node c)
{
    for (pugi::xml_node_type t; (t = c.type()) != pugi::node_element && t != pugi::node_null;) c = c.next_sibling();
    return c;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

// ---- XmlAttribute

std::string XmlAttribute::Name() const { return attr_ ? UnmapText(Attr(attr_).name()) : ""; }
std::string XmlAttribute::Value() const
{
    return attr_ ? UnmapText(Attr(attr_).value()) : "";
}
XmlAttribute XmlAttribute::Next() const
{
    return attr_ ? XmlAttribute(Attr(attr_).next_attribute().internal_object()) : XmlAttribute();
}

// ---- XmlNode

std::string XmlNode::Name() const
{
    if (!node_) return {};
    const char* name = Node(node_).name();
    return NeedsUnmap(name) ? UnmapName(name) : std::string(name);
}

bool XmlNode::NameIs(std::string_view name) const
{
    if (!node_) return false;
    const char* own = Node(node_).name();
    if (std::strlen(own) == name.size() && std::memcmp(own, name.data(), name.size()) == 0) return true;
    return NeedsUnmap(own) && UnmapName(own) == name;
}

bool XmlNode::SameNameAs(const XmlNode& other) const
{
    // Names of one document are mapped alike, so their stored forms compare.
    return node_ && other.node_ && std::strcmp(Node(node_).name(), Node(other.node_).name()) == 0;
}

std::string_view XmlNode::KindName() const
{
    if (!node_) return "none";
    return Node(node_).type() == pugi::node_document ? "document" : "element";
}

std::string XmlNode::Text() const
{
    if (!node_) return {};
    // Usually one child at most, its text taken as it is; a CDATA section holding "]]>" is written
    // as two.
    const pugi::xml_node n = Node(node_);
    if (!n.first_child().next_sibling()) return UnmapText(n.child_value());
    std::string text;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    return UnmapText(text);
}

std::string XmlNode::Path() const
{
    std::vector<std::string> names;
    for (pugi::xml_node n = Node(node_); n && n.type() == pugi::node_element; n = n.parent())
        names.push_back(XmlNode(n.internal_object()).Name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path.append("/").append(*it);
    return path;
}

XmlNode XmlNode::FirstChild() const
{
    return node_ ? XmlNode(ElementFrom(Node(node_).first_child()).internal_object()) : XmlNode();
}

XmlNode XmlNode::NextSibling() const
{
    return node_ ? XmlNode(ElementFrom(Node(node_).next_sibling()).internal_object()) : XmlNode();
}

XmlNode XmlNode::Parent() const
{
    if (!node_) return {};
    return XmlNode(Node(node_).parent().internal_object());
}

XmlNode XmlNode::Child(std::string_view name) const
{
    for (XmlNode c = FirstChild(); c; c = c.NextSibling())
        if (c.NameIs(name)) return c;
    return {};
}

XmlNode XmlNode::LastChild() const
{
    if (!node_) return {};
    pugi::xml_node c = Node(node_).last_child();
    while (c && c.type() != pugi::node_element) c = c.previous_sibling();
    return XmlNode(c.internal_object());
}

int XmlNode::ChildCount() const
{
    int n = 0;
    for (XmlNode c = FirstChild(); c; c = c.NextSibling()) ++n;
    return n;
}

int XmlNode::IndexInParent() const
{
    int n = 0;
    for (XmlNode c = Parent().FirstChild(); c && c != *this; c = c.NextSibling()) ++n;
    return n;
}

bool XmlNode::IsChildOf(const XmlNode& parent) const
{
    return node_ && parent.node_ && Node(node_).parent() == Node(parent.node_);
}

XmlAttribute XmlNode::FirstAttribute() const
{
    return node_ ? XmlAttribute(Node(node_).first_attribute().internal_object()) : XmlAttribute();
}

bool XmlNode::HasAttribute(std::string_view name) const
{
    if (!node_) return false;
    for (pugi::xml_attribute a = Node(node_).first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return true;
    return false;
}

std::string XmlNode::Attribute(std::string_view name) const
{
    if (!node_) return {};
    for (pugi::xml_attribute a = Node(node_).first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return UnmapText(a.value());
    return {};
}

XmlNode XmlNode::AppendChild(std::string_view name)
{
    if (!node_) return {};
    pugi::xml_node c = Node(node_).append_child(pugi::node_element);
    c.set_name(Escape(name, ValueKind::Name).c_str());
    return XmlNode(c.internal_object());
}

XmlNode XmlNode::AppendTextChild(std::string_view name, std::string_view text, bool cdata)
{
    XmlNode c = AppendChild(name);
    c.SetText(text, cdata);
    return c;
}

void XmlNode::SetText(std::string_view text, bool cdata)
{
    if (node_ && (cdata || !text.empty()))
        Node(node_)
            .append_child(cdata ? pugi::node_cdata : pugi::node_pcdata)
            .set_value(Escape(text, cdata ? ValueKind::Cdata : ValueKind::Text).c_str());
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value)
{
    if (!node_) return;
    const std::string n = Escape(name, ValueKind::Name);
    pugi::xml_attribute a = Node(node_).attribute(n.c_str());
    if (!a) a = Node(node_).append_attribute(n.c_str());
    a.set_value(Escape(value, ValueKind::Text).c_str());
}

void XmlNode::AppendComment(std::string_view text)
{
    if (node_) Node(node_).append_child(pugi::node_comment).set_value(Escape(text, ValueKind::Name).c_str());
}

void XmlNode::InsertCommentBefore(std::string_view text)
{
    if (!node_) return;
    pugi::xml_node n = Node(node_);
    n.parent().insert_child_before(pugi::node_comment, n).set_value(Escape(text, ValueKind::Name).c_str());
}

void XmlNode::MoveToEnd()
{
    if (node_) Node(node_).parent().append_move(Node(node_));
}

void XmlNode::AppendTextNode(std::string_view text)
{
    if (node_) Node(node_).append_child(pugi::node_pcdata).set_value(Escape(text, ValueKind::Text).c_str());
}

// ---- XmlDocument

struct XmlDocument::Impl {
    pugi::xml_document doc;
    std::string buffer;  // the prepared input, parsed in place
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

void XmlDocument::Load(std::string bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    Prepare(bytes);
    impl_->buffer = std::move(bytes);
    // No line-end or attribute-whitespace normalisation: texts come back exactly as written, a text
    // of blanks alone too (the only child of its element, unlike the indentation between elements).
    const unsigned options =
        pugi::parse_escapes | pugi::parse_cdata | pugi::parse_comments | pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result result =
        impl_->doc.load_buffer_inplace(impl_->buffer.data(), impl_->buffer.size(), options, pugi::encoding_utf8);
    if (!result)
        throw EXmlParseError(Format("XML parse error: %s at byte %d",
                                    {result.description(), static_cast<long long>(result.offset)}));
    if (!Root()) throw EXmlParseError("XML parse error: no document element");
}

std::string XmlDocument::Save() const
{
    StringWriter writer;
    impl_->doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string& out = writer.out;
    if (out.find(kEscape) == std::string::npos) return std::move(writer.out);
    std::string result;
    result.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != kEscape || i + 1 == out.size()) {
            result += out[i];
            continue;
        }
        const char kind = out[++i];
        result += kind == kEscape ? std::string_view(&kEscape, 1)
                  : kind == kNulInCdata ? std::string_view("]]>&#0;<![CDATA[")
                                        : std::string_view("&#0;");
    }
    return result;
}

XmlNode XmlDocument::DocumentNode() const { return XmlNode(impl_->doc.internal_object()); }

XmlNode XmlDocument::Root() const { return XmlNode(impl_->doc.document_element().internal_object()); }

void XmlDocument::AppendDeclaration()
{
    pugi::xml_node decl = impl_->doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
}

std::vector<std::string> XmlDocument::TopLevelComments() const
{
    std::vector<std::string> comments;
    for (pugi::xml_node n = impl_->doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_comment) comments.push_back(UnmapText(n.value()));
    return comments;
}

}  // namespace kelvara
