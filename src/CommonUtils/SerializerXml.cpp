// The XML document form of persistent objects: a signature comment, the maker's web address, and
// the object under the root element ("ClassName", "PropCount", "Properties" with one numbered
// element per property).
#include "CommonUtils/ObjectList.h"
#include "CommonUtils/Obscuring.h"
#include "CommonUtils/PersistenceText.h"
#include "CommonUtils/SerializerXml_p.h"
#include "CommonUtils/StringList.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <unordered_map>
#include <vector>

namespace kelvara::detail {

// ---- text forms of named values

std::string Named(const TSerializationInfo& info, std::string text)
{
    // Version 1 text stays plain here even in an obscured document; WriteObject obscures that
    // version's property names separately, through ObscuredNameV1.
    return info.Version >= 2 && info.Obscured() ? ObscureString(text) : text;
}

std::string ValueText(const TSerializationInfo& info, const TSerializableObjectProperty& p, std::string text)
{
    if (info.Version < 2) return text;
    // The document's flag is tested first, so a text is obscured once, by the document's method or
    // the property's, and not by both.
    if (info.Obscured()) return ObscureString(text);
    if (p.Obscured()) return PropertyObscureString(text);
    return text;
}

std::string ReadNamed(const TSerializationInfo& info, std::string stored)
{
    if (info.Version < 2) return stored;
    return ReadObscurableText(std::move(stored), info.Obscured());
}

namespace {

// A number text of a document-obscured version-1 stream may itself be obscured.
template <class Parse>
auto ReadNumber(const TSerializationInfo& info, std::string stored, Parse parse)
{
    const std::string text = ReadNamed(info, std::move(stored));
    if (info.Version == 1 && info.Obscured()) {
        // The plain reading is tried first. Only a text that does not parse as a number is
        // unobscured and parsed again; if that fails too, the second EConvertError reaches the
        // caller.
        try {
            return parse(text);
        } catch (const EConvertError&) {
            return parse(UnobscureString(text));
        }
    }
    return parse(text);
}

bool ReadBoolean(const TSerializationInfo& info, std::string stored)
{
    const std::string text = ReadNamed(info, std::move(stored));
    bool value = false;
    // Unlike ReadNumber, the second attempt is made in every version: a text that is no boolean is
    // unobscured and read once more.
    if (TryPersistTextToBool(text, value)) return value;
    return PersistTextToBool(UnobscureString(text));
}

}  // namespace

std::string DynamicText(const PropertyValue& value, TSerializableValueType type)
{
    switch (type) {
    case svtInteger: return std::to_string(value.AsInteger());
    // Writes the low 16 bits as an unsigned number: 65537 is written as "1" and -1 as "65535". The
    // result therefore fits the range that ReadSimple checks.
    case svtWord: return std::to_string(static_cast<std::uint16_t>(value.AsInt64()));
    case svtBoolean: return BoolToPersistText(value.AsBoolean());
    case svtFloat: return FloatToPersistText(value.AsDouble());
    case svtInt64: return std::to_string(value.AsInt64());
    default: return value.AsString();
    }
}

namespace {

// The signature comment's name-value pairs: name=value or name="value".
std::vector<std::pair<std::string, std::string>> ParsePairs(std::string_view text)
{
    // A name is whatever stands before the next "=", trimmed. A quoted value may hold blanks, an
    // unquoted one ends at the first blank: version = "2" flags=a b gives version with 2 and flags
    // with a, and the trailing b is dropped because no "=" follows it.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto trim = [&](std::string_view s) {
        while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
        while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
        return std::string(s);
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        const std::size_t eq = text.find('=', i);
        if (i >= text.size() || eq == std::string_view::npos) break;
        std::string name = trim(text.substr(i, eq - i));
        i = eq + 1;
        while (i < text.size() && isBlank(text[i])) ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            // Without a closing quote the value runs to the end of the text; i then lies past the
            // end and the loop stops.
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            value = std::string(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !isBlank(text[i])) ++i;
            value = trim(text.substr(start, i - start));
        }
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

}  // namespace

// Whether a property's name can stand as an element name that reads back as itself (the reader
// takes digits, "+" and "/" in names; see XmlDocument). Where it cannot, versions 1 and 2 write
// the names the reader also takes: "PropValue" for the value, "Elements" for a list's container.
bool IsElementName(std::string_view name)
{
    auto nameByte = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
               c >= 0x80;
    };
    // The first byte must be a letter, digit, "_", "+" or a byte from 0x80 up, while "-", ".", ":"
    // and "/" may follow later. So "a/b" passes and "-a" does not; "a/" is refused because a "/"
    // before ">" would close the element.
    if (name.empty() || !nameByte(static_cast<unsigned char>(name.front())) || name.back() == '/') return false;
    // The document's name mapping uses bytes 0x80 to 0x8B where UTF-8 has no continuation byte: a name
    // that is not UTF-8 could read back as another name.
    if (!platform::IsValidUtf8(name)) return false;
    for (const char c : name.substr(1))
        if (!nameByte(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != ':' && c != '/') return false;
    return true;
}

namespace {

// ---- writer

std::string ElementNameOr(std::string name, const char* other)
{
    return IsElementName(name) ? std::move(name) : other;
}

void WriteObject(TSerializableObject& o, TSaveSerializationInfo& info);

void WriteNested(std::string_view name, TObject* obj, TSaveSerializationInfo& info)
{
    // The "som" attribute tells ReadNested whether an object follows: "0" stands for a null
    // pointer and leaves the element empty, "1" is followed by the object's own class name, count
    // and properties. An object that is not a TSerializableObject has no stored form and raises.
    XmlNode el = info.NodeNew(name);
    info.SetXmlNode(el);
    if (!obj) {
        el.SetAttribute("som", "0");
    } else if (auto* so = dynamic_cast<TSerializableObject*>(obj)) {
        el.SetAttribute("som", "1");
        WriteObject(*so, info);
    } else {
        RaiseNotImplemented(obj->ClassName());
    }
    // The empty node ends the scope opened by SetXmlNode(el). Each such call must have its
    // counterpart, or the caller's next elements land inside this one.
    info.SetXmlNode({});
}

std::string ContainerName(const TSerializationInfo& info, const TSerializableObjectProperty& p)
{
    // FindContainer must look for each name chosen here. In version 2 it is the property's own
    // name, obscured only when the whole document is, with "Elements" where that cannot be an
    // element name.
    if (info.Version == 1) return "Elements";
    if (info.Version == 3) return "PropValue";
    return ElementNameOr(info.Obscured() ? ObscuredNameV2(p.Name, false) : p.Name, "Elements");
}

void WriteObject(TSerializableObject& o, TSaveSerializationInfo& info)
{
    // The reader of this layout takes no attributes for properties: they are for compact documents.
    KELVARA_ASSERT(!o.StorePropertiesAsAttributes(), "Cannot be read back from an ordinary document: properties of " +
                                                         o.ActualClassName() + " stored as attributes");
    info.SetCurrentInstance(&o);
    XmlNode e = info.CurrentXmlNode();
    // The order is part of the format: ReadObject takes the first child as the class name and the
    // next one as the count, without looking at their names.
    e.AppendTextChild("ClassName", Named(info, o.ActualClassName()));
    e.AppendTextChild("PropCount", Named(info, std::to_string(o.AllPropertyCount())));
    info.SetXmlNode(e.AppendChild("Properties"));
    MemoryStream unused;
    ++info.IndentLevel;
    for (int i = 0; i < o.AllPropertyCount(); ++i) {
        TSerializableObjectProperty& p = o.GetAllProperty(i);
        // A declared property takes its type anew from the declaration; a dynamic one keeps the
        // type it was given.
        if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
        XmlNode item = info.NodeNew(std::to_string(i));
        info.SetXmlNode(item);
        // Version 1 has its own way of obscuring names. The second argument is true when only the
        // property, and not the document, asks for it. In later versions a property's own flag
        // leaves PropName plain, since Named looks at the document's flag alone.
        if (info.Version == 1 && (info.Obscured() || p.Obscured()))
            item.AppendTextChild("PropName", ObscuredNameV1(p.Name, !info.Obscured()));
        else
            item.AppendTextChild("PropName", Named(info, p.Name));
        // PropName, PropIndex, ValueType and then the value must come in this order, because
        // ReadObject checks the first three by position and LoadXmlProperty takes the fourth child
        // as the value.
        item.AppendTextChild("PropIndex", Named(info, std::to_string(i)));
        item.AppendTextChild("ValueType", Named(info, std::to_string(static_cast<int>(p.ValueType))));
        o.SaveProperty(p, unused, info);
        info.SetXmlNode({});
    }
    --info.IndentLevel;
    info.SetXmlNode({});
    info.SetCurrentInstance(nullptr);
}

// ---- reader

TSerializableObject* ReadObject(TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created);

// The element of a nested object ("som" 0 or 1); fills existing when given, else creates.
std::unique_ptr<TObject> ReadNested(XmlNode el, TObject* existing, TLoadSerializationInfo& info)
{
    // A null result has two meanings: "som" was "0", or the existing object was filled in place. A
    // caller that passes an existing object must look at "som" again to tell them apart, as
    // LoadXmlProperty does.
    const std::string som = el.Attribute("som");
    if (som == "0") return nullptr;
    if (som != "1") RaiseNotImplemented();
    info.SetXmlNode(el);
    std::unique_ptr<TSerializableObject> created;
    if (existing) {
        auto* target = dynamic_cast<TSerializableObject*>(existing);
        KELVARA_ASSERT(target != nullptr, "Existing object is not persistent");
        ReadObject(info, target, created);
    } else {
        ReadObject(info, nullptr, created);
    }
    info.SetXmlNode({});
    return created;
}

XmlNode FindContainer(XmlNode after, const TSerializableObjectProperty& p, const TSerializationInfo& info)
{
    std::vector<std::string> names;
    if (info.Version == 1) {
        names = {"Elements"};
    } else {
        // Both the fixed name and the property's own are accepted, as the writer falls back to the
        // fixed one for names that cannot stand as elements. The search begins after the count
        // element and takes the first sibling that fits any of the names.
        names = {info.Version == 3 ? "PropValue" : "Elements", p.Name};
        if (info.Obscured()) names.push_back(ObscuredNameV2(p.Name, false));
    }
    for (XmlNode c = after.NextSibling(); c; c = c.NextSibling())
        for (const auto& n : names)
            if (c.NameIs(n)) return c;
    RaiseAssertionFailed("No list container for " + p.Name, __FILE__, __LINE__);
}

// The numbered items ("0", "1", ...) of a list container or of "Properties". Item i usually follows
// item i - 1; a document that stores them in another order is indexed by name once, so that a
// crafted file cannot make the search quadratic in the number of items.
class NumberedItems {
public:
    explicit NumberedItems(XmlNode container) : container_(container) {}

    // Item i, the first child of that name; hint is the item taken before it.
    XmlNode Find(XmlNode hint, int i)
    {
        const std::string name = std::to_string(i);
        // Without a hint the first child is tried. For items stored as "1", "0", the request for 0
        // meets "1" first, builds the index and finds "0" there.
        const XmlNode next = hint ? hint.NextSibling() : container_.FirstChild();
        if (next.NameIs(name)) return next;
        if (!indexed_) {
            // try_emplace keeps the entry already present, so the index holds the first of several
            // children with the same name.
            for (XmlNode c = container_.FirstChild(); c; c = c.NextSibling()) byName_.try_emplace(c.Name(), c);
            indexed_ = true;
        }
        const auto it = byName_.find(name);
        return it == byName_.end() ? XmlNode() : it->second;
    }

private:
    XmlNode container_;
    bool indexed_ = false;
    std::unordered_map<std::string, XmlNode> byName_;
};

template <class AddItem>
void ReadListItems(XmlNode container, int count, const TLoadSerializationInfo& info, AddItem addItem)
{
    // The stored count is checked against the real children before the loop, so a count of 1000000
    // over three items fails at once.
    KELVARA_ASSERT(count >= 0 && count <= container.ChildCount(), "List count exceeds the items stored");
    NumberedItems items(container);
    XmlNode previous, inOrder = container.FirstChild();
    for (int i = 0; i < count; ++i) {
        XmlNode item = items.Find(previous, i);
        if (!item) {
            if (info.Version < 3)
                RaiseAssertionFailed(Format("Now in %s at %d of %d", {container.Name(), i + 1, count}), __FILE__, __LINE__);
            // For two children without numbers and a count of 2, Find fails both times; inOrder
            // gives the first child, then its sibling. It follows the last item taken, so numbered
            // items move it along as well.
            item = inOrder;  // version 3 without numbered items: take them in order
        }
        addItem(item);
        previous = item;
        inOrder = item.NextSibling();
    }
}

void CheckValueName(XmlNode v, const TSerializableObjectProperty& p, const TSerializationInfo& info)
{
    // Version 3 writes "PropValue" for every property, so the element's name says nothing about
    // which property it belongs to.
    if (info.Version == 3) return;
    const std::string read = v.Name();
    if (read == "PropValue") return;  // written for a name that cannot be an element name
    // In versions 1 and 2 the element name repeats the property's name, possibly obscured.
    // Comparing it after decoding catches a value stored under the wrong property.
    const std::string mapped = DecodeElementName(read, p.Name, p.Obscured(), info.Version, info.Obscured());
    if (!AnsiSameText(mapped, p.Name) && mapped != "PropValue")
        RaiseAssertionFailed(mapped + " <> " + p.Name + " from " + read, __FILE__, __LINE__);
}

}  // namespace

void ApplySimpleValue(TSerializableObject& o, TSerializableObjectProperty& p, PropertyValue value,
                      const TSerializationInfo& info)
{
    // A property without a declaration keeps its value in the entry itself; a declared one is set
    // on the object.
    if (!p.PropInfo) {
        p.Value = std::move(value);
        return;
    }
    const TPropInfo& prop = *p.PropInfo;
    // A version-1 obscured document may hold an enumeration or set text in obscured form. Only a
    // text that is not valid for the type is unobscured, so plain ones pass unchanged. Other
    // strings are left alone, as there is no list of valid texts to test them against.
    if (info.Version == 1 && info.Obscured() && std::holds_alternative<std::string>(value.storage()) &&
        ((prop.Kind == TTypeKind::tkEnumeration && !prop.IsValidEnumText(value.AsString())) ||
         (prop.Kind == TTypeKind::tkSet && !prop.IsValidSetText(value.AsString()))))
        value = UnobscureString(value.AsString());
    Serializer::SetDeclaredValue(o, prop, std::move(value));
}

PropertyValue ReadSimple(TSerializableValueType type, std::string stored, const TSerializationInfo& info)
{
    switch (type) {
    case svtString: return ReadNamed(info, std::move(stored));
    case svtInteger: return ReadNumber(info, std::move(stored), PersistTextToInt);
    case svtWord: {
        // Read as a 32-bit number so that the range can be checked before anything is narrowed:
        // 65536 is refused instead of becoming 0.
        const std::int32_t v = ReadNumber(info, std::move(stored), PersistTextToInt);
        KELVARA_ASSERT(v >= 0 && v <= 65535, "Word value out of range");
        return v;
    }
    case svtBoolean: return ReadBoolean(info, std::move(stored));
    case svtFloat: return ReadNumber(info, std::move(stored), PersistTextToFloat);
    case svtInt64: return ReadNumber(info, std::move(stored), PersistTextToInt64);
    // LoadXmlProperty sorts out the object types before it calls this, so a type arriving here has
    // no simple text form.
    default: RaiseNotImplemented();
    }
}

namespace {

TSerializableObject* ReadObject(TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created)
{
    Serializer::EnterObject(info);
    const XmlNode e = info.CurrentXmlNode();
    const XmlNode classNode = e.FirstChild();
    KELVARA_ASSERT(static_cast<bool>(classNode), "No class name");
    std::string className = ReadNamed(info, classNode.Text());
    // ReadNamed leaves version-1 text unchanged, so the class name may still be obscured here. A
    // name equal to the given instance's class is taken as plain. Otherwise the unobscured text
    // replaces it only if it is non-empty and made of letters, digits and "_"; anything else means
    // that the stored name was plain already.
    if (info.Version == 1 && info.Obscured() && (!instance || className != instance->ActualClassName())) {
        std::string plain = UnobscureString(className);
        if (!plain.empty() && plain.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                  std::string::npos)
            className = std::move(plain);
    }
    // From here on instance is the object to fill: the one given or one newly made, which created
    // then owns.
    instance = &Serializer::ResolveInstance(info, className, instance, created);

    {
        // The mark lives until the end of this block, so the object no longer counts as loading
        // when FinishLoadedObject runs.
        LoadingMark mark(*instance);
        const XmlNode countNode = classNode.NextSibling();
        KELVARA_ASSERT(static_cast<bool>(countNode), "No property count");
        const std::int32_t count = ReadNumber(info, countNode.Text(), PersistTextToInt);
        const XmlNode props = e.Child("Properties");
        KELVARA_ASSERT(static_cast<bool>(props), "No Properties");
        // As with lists, a count beyond the elements present is refused before any property is
        // read. A count below the number of children is accepted, and the children beyond it are
        // not read.
        KELVARA_ASSERT(count >= 0 && count <= props.ChildCount(), "Property count exceeds the properties stored");

        info.SetCurrentInstance(instance);
        info.SetXmlNode(props);
        MemoryStream unused;
        NumberedItems items(props);
        XmlNode previous;
        for (int i = 0; i < count; ++i) {
            const XmlNode item = items.Find(previous, i);
            if (!item) RaiseAssertionFailed(Format("No property %d", {i}), __FILE__, __LINE__);
            previous = item;
            // The item becomes the current node because LoadXmlProperty fetches the value from
            // there; it is released again before the next item is set.
            info.SetXmlNode(item);
            const XmlNode nameNode = item.FirstChild();
            KELVARA_ASSERT(nameNode.NameIs("PropName"), "PropName");
            const XmlNode indexNode = nameNode.NextSibling();
            KELVARA_ASSERT(indexNode.NameIs("PropIndex"), "PropIndex");
            const XmlNode typeNode = indexNode.NextSibling();
            KELVARA_ASSERT(typeNode.NameIs("ValueType"), "ValueType");

            // Version-1 names need their own decoding, the counterpart of ObscuredNameV1, since
            // ReadNamed does nothing for that version.
            const std::string name = info.Version == 1 ? DecodeObscuredName(nameNode.Text(), info.Obscured())
                                                       : ReadNamed(info, nameNode.Text());
            const std::int32_t index = ReadNumber(info, indexNode.Text(), PersistTextToInt);
            const std::int32_t type = ReadNumber(info, typeNode.Text(), PersistTextToInt);
            Serializer::LoadStoredProperty(*instance, name, index, type, unused, info);
            info.SetXmlNode({});
        }
        info.SetXmlNode({});
        info.SetCurrentInstance(nullptr);
    }
    Serializer::FinishLoadedObject(*instance, info);
    return instance;
}

}  // namespace

// Builds the whole document in memory and writes it to out as the last step, so an error raised on
// the way leaves the stream as it was.
void Serializer::WriteXml(TSerializableObject& o, MemoryStream& out, TSerializationFlags flags, std::int32_t version)
{
    TSaveSerializationInfo info;
    info.SaveMode = smXML;
    info.Version = version;
    info.SetSaveFlags(flags);

    XmlDocument doc;
    doc.AppendDeclaration();
    XmlNode d = doc.DocumentNode();
    std::string signature;
    if (version == 1) {
        // ReadXml identifies the pairs by position, so signature, version and flag must keep this
        // order. The values are unquoted here and ParsePairs ends such a value at the first blank,
        // so the signature must not contain one.
        signature = Format("signature=%s version=%d obscured=%s",
                           {SerializableSignature, 1, BoolToPersistText(flags.Contains(sfObscured))});
    } else {
        signature = Format("signature=\"%s\" version=\"%d\" flags=\"%s\"",
                           {SerializableSignature, version, info.FlagsAsString()});
    }
    d.AppendComment(signature);
    d.AppendTextNode("\r\n");
    const std::string url = o.GetCommentUrl();
    KELVARA_ASSERT(url.find(PersistenceCommentUrl()) != std::string::npos, "The comment must carry the maker's web address");
    // This must be the second top-level comment: ReadXml looks for the web address in exactly that
    // place and refuses the document without it.
    d.AppendComment(url);
    d.AppendTextNode("\r\n");
    if (info.Compact()) {
        WriteCompact(o, d.AppendChild(CompactRootName(o.ClassType(), o.ActualClassName(), version)), info);
    } else {
        XmlNode root = d.AppendChild(o.ClassType().XmlNodeName());
        info.SetXmlNode(root);
        WriteObject(o, info);
        info.SetXmlNode({});
    }
    out.Write(doc.Save());
}

void Serializer::SaveXmlProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info)
{
    if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
    else KELVARA_ASSERT(p.ValueType != svtUnknown, "Dynamic property of unknown type");
    // Tests the version of the object's class, not that of the document being written.
    if (p.Obscured() || p.AsCdata()) KELVARA_ASSERT(o.GetVersion() != 1, "Property flags need version 2 or 3");

    if (info.Compact()) {
        SaveCompactProperty(o, p, info);
        return;
    }

    std::string valueName;
    if (info.Version == 3) {
        // The name is chosen per version: fixed in version 3, the obscured name in version 2 when
        // the document or the property asks for it, and otherwise the property's own. The last two
        // fall back to "PropValue", which CheckValueName accepts.
        valueName = "PropValue";
    } else if (info.Version == 2 && (info.Obscured() || p.Obscured())) {
        if (p.Obscured()) KELVARA_ASSERT(o.GetVersion() == 3, "Obscured names in version 2 need a version-3 object");
        valueName = ElementNameOr(ObscuredNameV2(p.Name, !info.Obscured()), "PropValue");
    } else {
        valueName = ElementNameOr(p.Name, "PropValue");
    }

    XmlNode e = info.CurrentXmlNode();
    if (IsSimpleValueType(p.ValueType)) {
        const std::string text = p.PropInfo ? DeclaredText(o, *p.PropInfo) : DynamicText(p.Value, p.ValueType);
        e.AppendTextChild(valueName, ValueText(info, p, text), p.AsCdata());
        return;
    }
    if (!IsObjectValueType(p.ValueType))
        RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(p.ValueType)));

    TObject* obj = EntryObject(p);
    // Written for object types ahead of the object itself, so the reader finds "IsNil" where a
    // simple property has its value. For a null object nothing follows it.
    e.AppendTextChild("IsNil", Named(info, BoolToPersistText(obj == nullptr)));
    if (!obj) return;
    info.SetCurrentProperty(&p);
    if (p.ValueType == svtSerializableObject) {
        if (!dynamic_cast<TSerializableObject*>(obj)) RaiseNotImplemented(obj->ClassName());
        // The object goes into one nested element under the value's name; lists instead get a
        // count and a container of numbered items.
        WriteNested(valueName, obj, info);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj); sl && p.ValueType == svtStringList) {
        e.AppendTextChild("Count", Named(info, std::to_string(sl->Count())));
        info.SetXmlNode(info.NodeNew(ContainerName(info, p)));
        for (int i = 0; i < sl->Count(); ++i) {
            XmlNode item = info.NodeNew(std::to_string(i));
            info.SetXmlNode(item);
            item.AppendTextChild("Str", ValueText(info, p, sl->Strings(i)), p.AsCdata());
            // Written for strings without an object too, as an element with "som" set to "0",
            // because the reader insists on an "Obj" after each "Str".
            WriteNested("Obj", sl->Objects(i), info);
            info.SetXmlNode({});
        }
        info.SetXmlNode({});
    } else if (auto* ol = dynamic_cast<TObjectList*>(obj); ol && p.ValueType == svtObjectList) {
        e.AppendTextChild("Count", Named(info, std::to_string(ol->Count())));
        info.SetXmlNode(info.NodeNew(ContainerName(info, p)));
        for (int i = 0; i < ol->Count(); ++i) {
            info.SetXmlNode(info.NodeNew(std::to_string(i)));
            WriteNested("Obj", ol->Items(i), info);
            info.SetXmlNode({});
        }
        info.SetXmlNode({});
    } else {
        RaiseNotImplemented(obj->ClassName());
    }
    info.SetCurrentProperty(nullptr);
}

std::unique_ptr<TSerializableObject> Serializer::ReadXml(MemoryStream& in, const TClassInfo& cls,
                                                         TSerializableObject* target, TLoadSerializationInfo& info)
{
    // The document takes everything from the current position to the end of the stream, and the
    // stream is left at its end. Working on a copy lets the class's hook change the bytes without
    // touching the caller's stream.
    MemoryStream copy(in.Bytes().substr(in.Position()));
    in.SetPosition(in.Size());
    // With a target its actual class supplies the hook, which may be a class derived from cls.
    const TClassInfo& loading = target ? target->ClassType() : cls;
    if (const TClassInfo::StreamHook hook = loading.BeforeLoadFromXml()) {
        hook(copy);
        copy.SetPosition(0);
    }

    XmlDocument doc;
    doc.Load(copy.TakeBytes());
    const std::vector<std::string> comments = doc.TopLevelComments();
    KELVARA_ASSERT(!comments.empty(), "No signature comment");
    const auto pairs = ParsePairs(comments[0]);
    KELVARA_ASSERT(pairs.size() >= 3, "Signature comment incomplete");
    // The first comment must start with the three pairs in the order WriteXml gives them. The
    // third is named "obscured" in version 1 and "flags" in the others, so it can be checked only
    // once the version is known.
    KELVARA_ASSERT(pairs[0].first == "signature" && pairs[0].second == SerializableSignature, "Not a signature comment");
    KELVARA_ASSERT(pairs[1].first == "version", "No version in the signature comment");
    const std::int32_t version = PersistTextToInt(pairs[1].second);
    KELVARA_ASSERT(version >= 0 && version <= 3, "Version out of range");
    TSerializationFlags flags;
    if (version == 1) {
        KELVARA_ASSERT(pairs[2].first == "obscured", "No obscured flag in the signature comment");
        if (PersistTextToBool(pairs[2].second)) flags.Include(sfObscured);
    } else {
        KELVARA_ASSERT(pairs[2].first == "flags", "No flags in the signature comment");
        TSerializationInfo parse;
        parse.SetFlagsAsString(pairs[2].second);
        flags = parse.SaveFlags();
    }
    // Version 0 passes the range check but has no reader, so it ends here as not implemented, and
    // not as out of range.
    if (version == 0) RaiseNotImplemented("0");

    info.SaveMode = smXML;
    info.Version = version;
    info.SetSaveFlags(flags);
    info.LoadClass = &cls;

    const XmlNode root = doc.Root();
    // A base class as cls accepts any root element; otherwise the root must carry the class's
    // name. Compact version-3 documents may also use the general name "object".
    if (!IsBaseClass(cls)) {
        const bool named = info.Compact() ? root.NameIs(CompactRootName(cls, cls.Name(), version)) ||
                                                (version == 3 && root.NameIs("object"))
                                          : root.NameIs(cls.XmlNodeName());
        KELVARA_ASSERT(named, "Root element does not belong to the class");
    }
    KELVARA_ASSERT(comments.size() >= 2 && comments[1].find(PersistenceCommentUrl()) != std::string::npos,
           "No maker's web address in the document");

    std::unique_ptr<TSerializableObject> created;
    TSerializableObject* result = target;
    if (info.Compact()) {
        created = ReadCompact(root, target, info);
    } else {
        info.SetXmlNode(root);
        result = ReadObject(info, target, created);
        info.SetXmlNode({});
    }
    (created ? created.get() : result)->CheckSupportedVersion();
    // Null when the target was filled in place; otherwise the caller owns the new object.
    return created;
}

void Serializer::LoadXmlProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info)
{
    if (info.Compact()) {
        LoadCompactProperty(o, p, info);
        return;
    }
    TSerializableValueType type = p.ValueType;
    // An entry without a type of its own takes it from the declaration; a dynamic property has
    // none to fall back on and must bring its type.
    if (type == svtUnknown) {
        KELVARA_ASSERT(p.PropInfo != nullptr, "Property of unknown type");
        type = ValueTypeOfPropInfo(*p.PropInfo);
    }
    const XmlNode item = info.CurrentXmlNode();
    // Skips PropName, PropIndex and ValueType, which ReadObject has already checked; the fourth
    // child is the value, or "IsNil" for an object type.
    const XmlNode v = item.FirstChild().NextSibling().NextSibling().NextSibling();
    KELVARA_ASSERT(static_cast<bool>(v), "No value element");

    if (IsSimpleValueType(type)) {
        PropertyValue value = ReadSimple(type, v.Text(), info);
        CheckValueName(v, p, info);
        ApplySimpleValue(o, p, std::move(value), info);
        return;
    }
    if (!IsObjectValueType(type)) RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(type)));

    KELVARA_ASSERT(v.NameIs("IsNil"), "IsNil");
    // Only a declared property can have an object already in place. For a dynamic one obj stays
    // null, so a new object is created and stored.
    TObject* obj = p.PropInfo ? p.PropInfo->GetObject(o) : nullptr;
    if (ReadBoolean(info, v.Text())) {
        if (obj) SetEntryObject(p, nullptr);  // a managed object where nil was saved
        return;
    }
    info.SetCurrentProperty(&p);
    if (type == svtSerializableObject) {
        const XmlNode el = v.NextSibling();
        KELVARA_ASSERT(static_cast<bool>(el), "No object element");
        CheckValueName(el, p, info);
        // Three outcomes: without an existing object the new one is stored; with one and "som" of
        // "0" the property is set to null; with one and "som" of "1" the object was filled in
        // place and read is null, so storing it would lose the object.
        auto read = ReadNested(el, obj, info);
        if (!obj || el.Attribute("som") == "0") SetEntryObject(p, std::move(read));  // else filled in place
    } else {
        const XmlNode countNode = v.NextSibling();
        KELVARA_ASSERT(countNode.NameIs("Count"), "Count");
        // The count is read by the same rules as other numbers, and ReadListItems checks it
        // against the container before taking items.
        const std::int32_t count = ReadNumber(info, countNode.Text(), PersistTextToInt);
        const XmlNode container = FindContainer(countNode, p, info);
        if (type == svtStringList) {
            FillEntryList<TStringList>(p, obj, [&](TStringList& list) {
                ReadListItems(container, count, info, [&](XmlNode item) {
                    const XmlNode str = item.FirstChild();
                    if (!str.NameIs("Str")) RaiseAssertionFailed(str.Name(), __FILE__, __LINE__);
                    std::string text = ReadNamed(info, str.Text());
                    const XmlNode objNode = str.NextSibling();
                    KELVARA_ASSERT(objNode.NameIs("Obj"), "Obj");
                    // The list receives the text together with its object, which is null for "som"
                    // of "0". Passing no existing object makes ReadNested create a new one for
                    // each item.
                    list.Add(std::move(text), ReadNested(objNode, nullptr, info));
                });
            });
        } else {
            FillEntryList<TObjectList>(p, obj, [&](TObjectList& list) {
                list.Clear();
                ReadListItems(container, count, info, [&](XmlNode item) {
                    const XmlNode objNode = item.FirstChild();
                    KELVARA_ASSERT(objNode.NameIs("Obj"), "Obj");
                    list.Add(ReadNested(objNode, nullptr, info));
                });
            });
        }
    }
    // Ends the scope opened by SetCurrentProperty(&p). The returns for simple values and for nil
    // come before that call, so they have nothing to undo.
    info.SetCurrentProperty(nullptr);
}

}  // namespace kelvara::detail
