/*
 * Moves a reader or writer through an XML document by means of parallel stacks: the open elements,
 * and for each a counter of the child last visited. SetXmlNode is the one way in and out, pushing
 * a node or popping on an empty one, and the child steps go through it too. Between BeginSerInfo
 * and EndSerInfo, with compact validation on, the derived classes also keep a stack of twin
 * elements in step: saving creates the twins, loading looks them up and compares names. Instances
 * and properties have stacks of their own, popped with nullptr.
 */
#include "CommonUtils/persistence/SerializationInfo.h"

#include "CommonUtils/persistence/SerializableObjectProperty.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {
template <class T>
const T& Top(const std::vector<T>& stack)
{
    KELVARA_ASSERT(!stack.empty(), "Serialization stack is empty");
    return stack.back();
}

}  // namespace

XmlNode TSerializationInfo::CurrentXmlNode() const { return Top(nodes_); }
XmlNode TSerializationInfo::XmlParent() const
{
    const XmlNode current = CurrentXmlNode();
    // The first element pushed counts as the root of the walk, so its parent is withheld even if
    // the document has one.
    return nodes_.size() > 1 ? current.Parent() : XmlNode();
}
XmlNode TSerializationInfo::SerInfo() const { return Top(serInfos_); }
XmlNode TSerializationInfo::SerInfoRoot() const
{
    KELVARA_ASSERT(!serInfos_.empty(), "Serialization stack is empty");
    return serInfos_.front();
}

XmlNode TSerializationInfo::XmlNodeCurrentChild() const
{
    XmlNode c = CurrentXmlNode().FirstChild();
    // Walks on from the first child as many steps as the counter says: 2 gives the third child,
    // and a counter past the end gives an empty node.
    for (std::int32_t i = 0; c && i < Top(currentChild_); ++i) c = c.NextSibling();
    return c;
}

void TSerializationInfo::BasePush(XmlNode node)
{
    // nodes_ and currentChild_ must grow and shrink together, since the counter on top belongs to
    // the element on top.
    nodes_.push_back(node);
    currentChild_.push_back(0);
    SetFirstAttribute();
}

void TSerializationInfo::BasePop()
{
    KELVARA_ASSERT(!nodes_.empty(), "Serialization stack is empty");
    nodes_.pop_back();
    currentChild_.pop_back();
    SetFirstAttribute();
}

void TSerializationInfo::SetXmlNode(XmlNode node)
{
    if (node) BasePush(node);
    else BasePop();
}

void TSerializationInfo::BeginSerInfo(XmlNode base)
{
    // The base stays at the bottom and has no element of its own, so serInfos_ is one longer than
    // the number of elements pushed since.
    serInfos_.assign(1, base);
    lastChild_.assign(1, {});
}

void TSerializationInfo::EndSerInfo()
{
    // An empty stack turns tracking off even though the compact validation flag stays set.
    serInfos_.clear();
    lastChild_.clear();
}

void TSaveSerializationInfo::SetXmlNode(XmlNode node)
{
    TSerializationInfo::SetXmlNode(node);
    if (!TracksSerInfo()) return;
    if (node) {
        // A node just made by NodeNew already has its twin, and appending another would shift the
        // positions that loading relies on. Other nodes get a new twin below the current one.
        serInfos_.push_back(node == lastNew_ ? lastNewTwin_ : SerInfo().AppendChild(node.Name()));
    } else {
        // The base at the bottom must survive, so a pop needs at least one twin above it.
        KELVARA_ASSERT(serInfos_.size() > 1, "Serialization stack is empty");
        serInfos_.pop_back();
    }
}

// Looked up before node is pushed.
XmlNode TLoadSerializationInfo::TwinOf(XmlNode node) const
{
    const XmlNode twinParent = serInfos_.back();
    if (serInfos_.size() == 1) return twinParent.FirstChild();  // the twin of the root
    const XmlNode current = CurrentXmlNode();
    if (node == current) return twinParent;  // the current element, pushed again
    if (!node.IsChildOf(current)) return {};
    const auto& [previous, previousTwin] = lastChild_.back();
    // Shortcut for reading in document order: the next sibling of the last child pairs with the
    // next sibling of its twin, which saves counting from the start.
    if (previous && previous.NextSibling() == node) return previousTwin.NextSibling();
    XmlNode twin = twinParent.FirstChild();
    // For children visited out of order, both lists are stepped together: the third child takes
    // the third twin. If the twins run out first, the result is empty.
    for (XmlNode c = current.FirstChild(); twin && c != node; c = c.NextSibling()) twin = twin.NextSibling();
    return twin;
}

void TLoadSerializationInfo::SetXmlNode(XmlNode node)
{
    if (!TracksSerInfo()) {
        TSerializationInfo::SetXmlNode(node);
        return;
    }
    if (!node) {
        TSerializationInfo::SetXmlNode(node);
        KELVARA_ASSERT(serInfos_.size() > 1, "Serialization stack is empty");
        serInfos_.pop_back();
        lastChild_.pop_back();
        return;
    }
    const XmlNode twin = TwinOf(node);
    if (!twin.SameNameAs(node))
        RaiseAssertionFailed("Cannot find " + node.Name() + " in " + serInfos_.back().Path(), __FILE__, __LINE__);
    // Noted at the parent's level, before the new level is added below. The first element has no
    // tracked parent, and a repeated push of the current element is no child step, so both are
    // left out.
    if (serInfos_.size() > 1 && node != CurrentXmlNode()) lastChild_.back() = {node, twin};
    TSerializationInfo::SetXmlNode(node);
    serInfos_.push_back(twin);
    lastChild_.emplace_back();
}

void TSerializationInfo::SetFirstChild()
{
    KELVARA_ASSERT(!currentChild_.empty(), "Serialization stack is empty");
    // SetNextChild adds one before it looks, so -1 leads to child 0.
    currentChild_.back() = -1;
    SetNextChild();
}

void TSerializationInfo::SetNextChild()
{
    KELVARA_ASSERT(!currentChild_.empty(), "Serialization stack is empty");
    // The counter moves on the parent before the child is pushed, so the child must be popped
    // before the next sibling is asked for. A newly pushed element starts at 0, so calling this
    // without SetFirstChild goes to the second child.
    ++currentChild_.back();
    const XmlNode child = XmlNodeCurrentChild();
    KELVARA_ASSERT(static_cast<bool>(child), "");
    SetXmlNode(child);
}

void TSerializationInfo::SetFirstAttribute() { attributeFound_ = false; }

// The call on the right makes sure the first attribute has been looked up, so the step starts from
// a valid cursor.
void TSerializationInfo::SetNextAttribute() { attribute_ = XmlNodeAttribute().Next(); }

XmlAttribute TSerializationInfo::XmlNodeAttribute() const
{
    if (!attributeFound_) {
        attribute_ = nodes_.empty() ? XmlAttribute() : nodes_.back().FirstAttribute();
        attributeFound_ = true;
    }
    return attribute_;
}

XmlNode TSerializationInfo::NodeNew(std::string_view name)
{
    XmlNode node = CurrentXmlNode().AppendChild(name);
    lastNew_ = node;
    lastNewTwin_ = TracksSerInfo() ? serInfos_.back().AppendChild(name) : XmlNode();
    return node;
}

void TSerializationInfo::SetCurrentInstance(TSerializableObject* instance)
{
    if (instance) {
        instances_.push_back(instance);
    } else {
        KELVARA_ASSERT(!instances_.empty(), "Serialization stack is empty");
        instances_.pop_back();
    }
}

TSerializableObject* TSerializationInfo::PreviousInstance() const
{
    return instances_.size() < 2 ? nullptr : instances_[instances_.size() - 2];
}

void TSerializationInfo::SetCurrentProperty(TSerializableObjectProperty* property)
{
    if (property) {
        properties_.push_back(property);
    } else {
        KELVARA_ASSERT(!properties_.empty(), "Serialization stack is empty");
        properties_.pop_back();
    }
}

bool TSerializationInfo::CurrentInstanceIsListElement() const
{
    const TSerializableObjectProperty* p = CurrentProperty();
    return p && (p->ValueType == svtStringList || p->ValueType == svtObjectList);
}

void TSerializationInfo::SetSaveFlags(TSerializationFlags flags)
{
    flags_ = flags;
    // The checks depend on Version, which must therefore be set before the flags.
    if (Version == 1) {
        KELVARA_ASSERT(flags.Bits() == 0 || flags == TSerializationFlags{sfObscured}, "");
    } else if (Version != 2 && Version != 3) {
        RaiseNotImplemented(std::to_string(Version));
    }
    KELVARA_ASSERT(!flags.Contains(sfCompactValidation) || flags.Contains(sfCompact), "");
}

void TSerializationInfo::SetObscured(bool on)
{
    if (on) flags_.Include(sfObscured);
    else flags_.Exclude(sfObscured);
}

std::string TSerializationInfo::FlagsAsString() const
{
    std::string text;
    for (auto f : {sfObscured, sfCompact, sfCompactValidation})
        if (flags_.Contains(f)) {
            if (!text.empty()) text += ',';
            // Drops the "sf" prefix, so sfObscured with sfCompact gives "Obscured,Compact".
            text += SerializationFlagName(f).substr(2);
        }
    return text;
}

void TSerializationInfo::SetFlagsAsString(std::string_view text)
{
    // Split as the platform's delimited text does: at "," and blanks; a quoted part is one part.
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == ' ') {
            ++i;
            continue;
        }
        std::string part;
        // A quote counts only at the start of a part; without a closing quote the part takes the
        // rest of the text.
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            part = std::string(text.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != ' ') part += text[i++];
        }
        parts.push_back(std::move(part));
    }
    TSerializationFlags flags;
    // Names that match no flag are ignored, and an empty text clears the flags.
    for (const auto& part : parts)
        for (auto f : {sfObscured, sfCompact, sfCompactValidation})
            if (AnsiSameText("sf" + part, SerializationFlagName(f))) flags.Include(f);
    SetSaveFlags(flags);
}

// The mask keeps the three defined flags: 9 becomes 1, which is sfObscured alone. Stray higher
// bits would otherwise stay in the set and upset its comparisons.
void TSerializationInfo::SetFlagsAsInt64(std::int64_t bits) { SetSaveFlags(TSerializationFlags::FromBits(bits & 7)); }

}  // namespace kelvara
