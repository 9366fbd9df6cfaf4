// The ordinary XML layout of persistent objects: under the root element "ClassName", "PropCount" and
// "Properties" with one numbered element per property. The document around it is written and read
// in SerializerXmlDocument.cpp.
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/Obscuring.h"
#include "CommonUtils/persistence/PersistenceText.h"
#include "CommonUtils/persistence/SerializerXml_p.h"
#include "CommonUtils/text/StringList.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <unordered_map>
#include <vector>


namespace kelvara::detail {

namespace {

// ---- writer

std::string ElementNameOr(std::string name, const char* other)
{
    // The fallback has to be a name the reader accepts in place of the property's own:
    // CheckValueName lets "PropValue" through, and FindContainer looks for "Elements". A property
    // called "2nd item" cannot name an element, so its value goes under the fallback.
    return IsElementName(name) ? std::move(name) : other;
}

void WriteObject(TSerializableObject& o, TSaveSerializationInfo& info);

// Adds an element for obj under the current element and writes the object into it. A null pointer
// still gets its element, marked som="0" and left empty, so list items keep their positions. An
// object that is not a TSerializableObject is refused, because WriteObject needs its property
// list.
void WriteNested(std::string_view name, TObject* obj, TSaveSerializationInfo& info)
{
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
    // Pairs with the SetXmlNode(el) above. The empty node must bring back the enclosing element,
    // since callers go on adding siblings there.
    info.SetXmlNode({});
}

// FindContainer must recognise whatever name this returns, so change the two together. Past the
// first two cases the property's own name is used, obscured when the whole document is, with
// "Elements" as the fallback.
std::string ContainerName(const TSerializationInfo& info, const TSerializableObjectProperty& p)
{
    if (info.Version == 1) return "Elements";
    if (info.Version == 3) return "PropValue";
    return ElementNameOr(info.Obscured() ? ObscuredNameV2(p.Name, false) : p.Name, "Elements");
}

// Fills the current element with one object. The order of the children is part of the format:
// ReadObject takes the class name and the count by position, and InOrdinaryLayout recognises the
// layout by the same sequence.
void WriteObject(TSerializableObject& o, TSaveSerializationInfo& info)
{
    // The reader of this layout takes no attributes for properties: they are for compact documents.
    KELVARA_ASSERT(!o.StorePropertiesAsAttributes(), "Cannot be read back from an ordinary document: properties of " +
                                                         o.ActualClassName() + " stored as attributes");
    info.SetCurrentInstance(&o);
    // Kept in a local because the current node moves down to "Properties" and then to each item,
    // while the header elements belong here.
    XmlNode e = info.CurrentXmlNode();
    e.AppendTextChild("ClassName", Named(info, o.ActualClassName()));
    e.AppendTextChild("PropCount", Named(info, std::to_string(o.AllPropertyCount())));
    info.SetXmlNode(e.AppendChild("Properties"));
    // SaveProperty takes a stream as well; in this layout the values go into the current XML
    // element instead.
    MemoryStream unused;
    ++info.IndentLevel;
    for (int i = 0; i < o.AllPropertyCount(); ++i) {
        TSerializableObjectProperty& p = o.GetAllProperty(i);
        // For a declared property the type is taken afresh from its declaration, before the number
        // is written to "ValueType" below. A dynamic property keeps the type it has.
        if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
        XmlNode item = info.NodeNew(std::to_string(i));
        info.SetXmlNode(item);
        // Version 1 has its own name obscuring, which ReadObject undoes with DecodeObscuredName
        // rather than ReadNamed. The second argument is true when the property alone, and not the
        // document, is obscured.
        if (info.Version == 1 && (info.Obscured() || p.Obscured()))
            item.AppendTextChild("PropName", ObscuredNameV1(p.Name, !info.Obscured()));
        else
            item.AppendTextChild("PropName", Named(info, p.Name));
        item.AppendTextChild("PropIndex", Named(info, std::to_string(i)));
        item.AppendTextChild("ValueType", Named(info, std::to_string(static_cast<int>(p.ValueType))));
        // Must follow the three elements above: LoadOrdinaryProperty steps over exactly three
        // children to reach the value.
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
    // A null result stands for a stored null, but also for an existing object filled in place, so
    // a caller that passes existing has to check for "0" itself beforehand. Any mark other than
    // "0" or "1" raises.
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

// Searches the siblings after the "Count" element and returns the first that bears any accepted
// name, so document order decides and not the order of names. Elements with other names are passed
// over. For an obscured version 2 document the candidates are "Elements", the plain name and the
// obscured name.
XmlNode FindContainer(XmlNode after, const TSerializableObjectProperty& p, const TSerializationInfo& info)
{
    std::vector<std::string> names;
    if (info.Version == 1) {
        names = {"Elements"};
    } else {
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
        // The quick path: when items are stored in order, the sibling after the hint is already
        // the right one and no index is built. Without a hint the search starts at the first
        // child.
        const std::string name = std::to_string(i);
        const XmlNode next = hint ? hint.NextSibling() : container_.FirstChild();
        if (next.NameIs(name)) return next;
        if (!indexed_) {
            // try_emplace keeps the first child when a name occurs twice. The index is built at
            // most once, even if later lookups fail.
            for (XmlNode c = container_.FirstChild(); c; c = c.NextSibling()) byName_.try_emplace(c.Name(), c);
            indexed_ = true;
        }
        const auto it = byName_.find(name);
        // An empty node means there is no such item. ReadObject treats that as an error, while
        // ReadListItems may fall back to stored order.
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
    // Checked before the loop so that a stored count cannot drive it past the content: a count of
    // 5 over 3 children fails here, and 0 over an empty container passes.
    KELVARA_ASSERT(count >= 0 && count <= container.ChildCount(), "List count exceeds the items stored");
    NumberedItems items(container);
    // inOrder is the sibling after the item last taken, and serves when an item has no numbered
    // name.
    XmlNode previous, inOrder = container.FirstChild();
    for (int i = 0; i < count; ++i) {
        XmlNode item = items.Find(previous, i);
        // With two version 3 items both named "Item", Find fails for 0 and the first child is
        // taken; it then fails for 1 and inOrder gives the second. Earlier versions raise,
        // reporting the position counted from 1.
        if (!item) {
            if (info.Version < 3)
                RaiseAssertionFailed(Format("Now in %s at %d of %d", {container.Name(), i + 1, count}), __FILE__, __LINE__);
            item = inOrder;  // version 3 without numbered items: take them in order
        }
        addItem(item);
        previous = item;
        inOrder = item.NextSibling();
    }
}

// Guards against loading a value into the wrong property: the element's name, once decoded, must
// match the property's name. The comparison ignores case, so "width" passes for "Width" while
// "Height" raises. Version 3 uses a fixed name, which says nothing about the property.
void CheckValueName(XmlNode v, const TSerializableObjectProperty& p, const TSerializationInfo& info)
{
    if (info.Version == 3) return;
    const std::string read = v.Name();
    if (read == "PropValue") return;  // written for a name that cannot be an element name
    const std::string mapped = DecodeElementName(read, p.Name, p.Obscured(), info.Version, info.Obscured());
    if (!AnsiSameText(mapped, p.Name) && mapped != "PropValue")
        RaiseAssertionFailed(mapped + " <> " + p.Name + " from " + read, __FILE__, __LINE__);
}

}  // namespace

namespace {

// Loads the current element into instance, or into an object made from the stored class name when
// instance is null. The returned pointer does not own the object; a newly made one is owned by
// created, which must outlive its use.
TSerializableObject* ReadObject(TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created)
{
    Serializer::EnterObject(info);
    const XmlNode e = info.CurrentXmlNode();
    const XmlNode classNode = e.FirstChild();
    KELVARA_ASSERT(static_cast<bool>(classNode), "No class name");
    std::string className = ReadNamed(info, classNode.Text());
    // In an obscured version 1 document the class name may need a further decoding. It is tried
    // when the name does not already match the given instance, and its result is kept only if it
    // is non-empty and consists of ASCII letters, digits and underscores. Otherwise the name stays
    // as read.
    if (info.Version == 1 && info.Obscured() && (!instance || className != instance->ActualClassName())) {
        std::string plain = UnobscureString(className);
        if (!plain.empty() && plain.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                  std::string::npos)
            className = std::move(plain);
    }
    instance = &Serializer::ResolveInstance(info, className, instance, created);

    {
        // The inner block limits the life of this mark: it is gone before FinishLoadedObject runs,
        // and also when an exception leaves the block.
        LoadingMark mark(*instance);
        const XmlNode countNode = classNode.NextSibling();
        KELVARA_ASSERT(static_cast<bool>(countNode), "No property count");
        const std::int32_t count = ReadInteger(info, countNode.Text());
        const XmlNode props = e.Child("Properties");
        KELVARA_ASSERT(static_cast<bool>(props), "No Properties");
        // The same bound as for lists: the loop below may not ask for more properties than there
        // are children.
        KELVARA_ASSERT(count >= 0 && count <= props.ChildCount(), "Property count exceeds the properties stored");

        info.SetCurrentInstance(instance);
        info.SetXmlNode(props);
        MemoryStream unused;
        NumberedItems items(props);
        XmlNode previous;
        for (int i = 0; i < count; ++i) {
            const XmlNode item = items.Find(previous, i);
            // Unlike version 3 lists, properties have no fallback to stored order: a missing
            // number raises in any version.
            if (!item) RaiseAssertionFailed(Format("No property %d", {i}), __FILE__, __LINE__);
            previous = item;
            info.SetXmlNode(item);
            // The three descriptive elements must come first and in this order.
            // LoadOrdinaryProperty relies on it, stepping over them without looking at their
            // names.
            const XmlNode nameNode = item.FirstChild();
            KELVARA_ASSERT(nameNode.NameIs("PropName"), "PropName");
            const XmlNode indexNode = nameNode.NextSibling();
            KELVARA_ASSERT(indexNode.NameIs("PropIndex"), "PropIndex");
            const XmlNode typeNode = indexNode.NextSibling();
            KELVARA_ASSERT(typeNode.NameIs("ValueType"), "ValueType");

            const std::string name = info.Version == 1 ? DecodeObscuredName(nameNode.Text(), info.Obscured())
                                                       : ReadNamed(info, nameNode.Text());
            const std::int32_t index = ReadInteger(info, indexNode.Text());
            const std::int32_t type = ReadInteger(info, typeNode.Text());
            // The item must still be the current node here, because the value is read from it.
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

// The root is named after the object's class, and ReadXml compares that name with the class it was
// asked to load.
void Serializer::WriteOrdinary(TSerializableObject& o, XmlNode document, TSaveSerializationInfo& info)
{
    XmlNode root = document.AppendChild(o.ClassType().XmlNodeName());
    info.SetXmlNode(root);
    WriteObject(o, info);
    info.SetXmlNode({});
}

// Appends the value to the current property element. A simple value is one element. An object
// starts with "IsNil", followed by the nested object or by "Count" and a container. A list of two
// strings thus gives "IsNil", "Count" with 2, and a container with items "0" and "1", each holding
// "Str" and "Obj".
void Serializer::SaveOrdinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info)
{
    std::string valueName;
    if (info.Version == 3) {
        valueName = "PropValue";
    } else if (info.Version == 2 && (info.Obscured() || p.Obscured())) {
        if (p.Obscured()) KELVARA_ASSERT(o.GetVersion() == 3, "Obscured names in version 2 need a version-3 object");
        // The flag is true when the property alone is obscured, as for version 1 names. An
        // obscured name that cannot be an element name falls back to "PropValue".
        valueName = ElementNameOr(ObscuredNameV2(p.Name, !info.Obscured()), "PropValue");
    } else {
        valueName = ElementNameOr(p.Name, "PropValue");
    }

    XmlNode e = info.CurrentXmlNode();
    if (IsSimpleValueType(p.ValueType)) {
        // A declared property's value is fetched from the object through its declaration; a
        // dynamic one carries its value in the entry itself.
        const std::string text = p.PropInfo ? DeclaredText(o, *p.PropInfo) : DynamicText(p.Value, p.ValueType);
        e.AppendTextChild(valueName, ValueText(info, p, text), p.AsCdata());
        return;
    }
    if (!IsObjectValueType(p.ValueType))
        RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(p.ValueType)));

    TObject* obj = EntryObject(p);
    // Written for null and non-null objects alike, since the reader expects it first. After a null
    // nothing more follows.
    e.AppendTextChild("IsNil", Named(info, BoolToPersistText(obj == nullptr)));
    if (!obj) return;
    info.SetCurrentProperty(&p);
    if (p.ValueType == svtSerializableObject) {
        if (!dynamic_cast<TSerializableObject*>(obj)) RaiseNotImplemented(obj->ClassName());
        WriteNested(valueName, obj, info);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj); sl && p.ValueType == svtStringList) {
        // "Count" has to precede the container, because the reader begins its search for the
        // container at this element's next sibling.
        e.AppendTextChild("Count", Named(info, std::to_string(sl->Count())));
        info.SetXmlNode(info.NodeNew(ContainerName(info, p)));
        for (int i = 0; i < sl->Count(); ++i) {
            XmlNode item = info.NodeNew(std::to_string(i));
            info.SetXmlNode(item);
            item.AppendTextChild("Str", ValueText(info, p, sl->Strings(i)), p.AsCdata());
            // A string without an object still gets an "Obj" element, marked som="0"; the reader
            // insists on finding it.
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

// The result is empty when target was given and filled in place, so the caller goes on with target
// in that case.
std::unique_ptr<TSerializableObject> Serializer::ReadOrdinary(XmlNode root, TSerializableObject* target,
                                                              TLoadSerializationInfo& info)
{
    std::unique_ptr<TSerializableObject> created;
    info.SetXmlNode(root);
    ReadObject(info, target, created);
    info.SetXmlNode({});
    return created;
}

// Counterpart of SaveOrdinaryProperty, called while the property's numbered element is current.
// Simple values are parsed and their element name checked before the object is touched, so a
// mismatch raises without changing the property.
void Serializer::LoadOrdinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info)
{
    const TSerializableValueType type = LoadedValueType(p);
    const XmlNode item = info.CurrentXmlNode();
    // Skips "PropName", "PropIndex" and "ValueType"; the fourth child is the value, or "IsNil" for
    // an object.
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
    // A declared property may already hold an object, which is then filled in place; a dynamic
    // property starts from null here and gets a new one.
    TObject* obj = p.PropInfo ? p.PropInfo->GetObject(o) : nullptr;
    if (ReadBoolean(info, v.Text())) return LoadNoObject(p, true);
    // The value is marked as not null, yet no content follows. LoadNoObject is told the two cases
    // apart by its second argument.
    if (!v.NextSibling()) return LoadNoObject(p, false);
    if (type == svtSerializableObject) {
        const XmlNode el = v.NextSibling();
        CheckValueName(el, p, info);
        // Has to be caught before ReadNested: with an existing obj, the null it returns would be
        // taken for an object filled in place, and the old object would stay.
        if (el.Attribute("som") == "0") return LoadNoObject(p, true);
        info.SetCurrentProperty(&p);
        auto read = ReadNested(el, obj, info);
        if (!obj) SetEntryObject(p, std::move(read));  // else filled in place
    } else {
        info.SetCurrentProperty(&p);
        const XmlNode countNode = v.NextSibling();
        KELVARA_ASSERT(countNode.NameIs("Count"), "Count");
        const std::int32_t count = ReadInteger(info, countNode.Text());
        // A list needs its container even when the count is 0; without one FindContainer raises.
        const XmlNode container = FindContainer(countNode, p, info);
        if (type == svtStringList) {
            FillEntryList<TStringList>(p, obj, [&](TStringList& list) {
                ReadListItems(container, count, info, [&](XmlNode item) {
                    const XmlNode str = item.FirstChild();
                    if (!str.NameIs("Str")) RaiseAssertionFailed(str.Name(), __FILE__, __LINE__);
                    std::string text = ReadNamed(info, str.Text());
                    const XmlNode objNode = str.NextSibling();
                    KELVARA_ASSERT(objNode.NameIs("Obj"), "Obj");
                    // Passing null for the existing object makes a new one for each item, and
                    // ownership moves to the list. A stored null is added as null, so strings and
                    // objects stay paired.
                    list.Add(std::move(text), ReadNested(objNode, nullptr, info));
                });
            });
        } else {
            FillEntryList<TObjectList>(p, obj, [&](TObjectList& list) {
                // Items already in the list are dropped first, so the stored ones replace them
                // instead of being appended.
                list.Clear();
                ReadListItems(container, count, info, [&](XmlNode item) {
                    const XmlNode objNode = item.FirstChild();
                    KELVARA_ASSERT(objNode.NameIs("Obj"), "Obj");
                    list.Add(ReadNested(objNode, nullptr, info));
                });
            });
        }
    }
    info.SetCurrentProperty(nullptr);
}


}  // namespace kelvara::detail
