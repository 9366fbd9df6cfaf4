// The compact XML layout: every property is an element named by the property, without the
// bookkeeping elements of the ordinary layout. The validation tree (a twin of the data tree under
// "SerializationInfo", the root's last child) keeps that bookkeeping as "serInfo" pairs, so that a
// document with it reads back exactly; without it every value is read as text and converted to the
// declared type. The attribute layout stores an object's simple properties as attributes of its
// element and its one complex property as the element's content.
//
// The writer refuses what its reader could not read back, rather than write a file that does not load.
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/Obscuring.h"
#include "CommonUtils/persistence/PersistenceText.h"
#include "CommonUtils/persistence/SerializerXml_p.h"
#include "CommonUtils/text/StringList.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <vector>

namespace kelvara::detail {

namespace {

constexpr std::string_view kSerializationInfo = "SerializationInfo";
constexpr std::string_view kSerInfo = "serInfo";
constexpr std::string_view kDoNotEdit = "Do NOT edit beyond this line!";

void RefuseUnreadable(const std::string& what)
{
    RaiseAssertionFailed("Cannot be read back from a compact document: " + what, __FILE__, __LINE__);
}

// ---- "serInfo" pairs: name:value separated by ";"

// Appends the pairs to the twin's "serInfo", after those it has.
void AddPairs(XmlNode twin, std::initializer_list<std::pair<std::string_view, std::string>> pairs)
{
    std::string text = twin.Attribute(kSerInfo);
    for (const auto& [name, value] : pairs) {
        if (value.find(';') != std::string::npos) RefuseUnreadable(std::string(name) + " \"" + value + "\" holds \";\"");
        if (!text.empty()) text += ';';
        text.append(name).append(":").append(value);
    }
    twin.SetAttribute(kSerInfo, text);
}

// The pairs of a twin, split once for the several names wanted of it.
class Pairs {
public:
    explicit Pairs(XmlNode twin) : text_(twin.Attribute(kSerInfo))
    {
        // A pair ends at ";", its name at its first ":".
        pairs_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), ';')) + 1);
        for (std::string_view rest = text_; !rest.empty();) {
            const std::string_view pair = rest.substr(0, rest.find(';'));
            pairs_.push_back({pair, pair.find(':')});
            rest.remove_prefix(std::min(pair.size() + 1, rest.size()));
        }
    }
    Pairs(const Pairs&) = delete;  // the pairs are views into the text
    Pairs& operator=(const Pairs&) = delete;

    // The value of the pair of that whole name (a view into the text); false when there is none.
    bool Find(std::string_view name, std::string_view& value) const
    {
        for (const auto& [pair, colon] : pairs_) {
            KELVARA_ASSERT(colon != std::string_view::npos, "Invalid serInfo. No \":\" in \"" + std::string(pair) + "\"");
            if (pair.substr(0, colon) == name) {
                value = pair.substr(colon + 1);
                return true;
            }
        }
        return false;
    }
    std::string_view Required(std::string_view name) const
    {
        std::string_view value;
        if (!Find(name, value))
            throw EPersistenceError("Invalid serInfo. Cannot find data name \"" + std::string(name) + "\" in serInfo \"" +
                                    text_ + "\"");
        return value;
    }
    std::int32_t Number(std::string_view name) const { return PersistTextToInt(Required(name)); }

private:
    std::string text_;
    std::vector<std::pair<std::string_view, std::size_t>> pairs_;  // each pair and the place of its ":"
};

// ---- writer

void WriteObject(TSerializableObject& o, TSaveSerializationInfo& info, bool listEntry);

// An object-list entry or the object of a string-list entry: "Obj", empty for nil.
void WriteEntry(TObject* obj, TSaveSerializationInfo& info)
{
    XmlNode el = info.NodeNew("Obj");
    if (info.HasSerInfo()) info.LastNewSerInfo().SetAttribute("som", obj ? "1" : "0");
    if (!obj) return;
    auto* so = dynamic_cast<TSerializableObject*>(obj);
    if (!so) RaiseNotImplemented(obj->ClassName());
    info.SetXmlNode(el);
    WriteObject(*so, info, true);
    info.SetXmlNode({});
}

// Whether the object being written or read is the complex property's object of its parent, whose
// element it shares.
bool InParentElement(const TSerializationInfo& info)
{
    const TSerializableObjectProperty* via = info.CurrentProperty();
    return via && via->Owner().StorePropertiesAsAttributes() && via->Owner().ComplexPropertyAsAttribute() == via;
}

// Simple properties as attributes of the object's element; the complex property's object, when
// it holds one, names its class in the complex-value attribute and writes its own properties into
// the same element. Dynamic text properties are attributes too, read back as text; only where the
// element holds this one object's properties, since beside another object's an attribute that
// names no declared property could belong to either.
void WriteAttributes(TSerializableObject& o, TSaveSerializationInfo& info)
{
    if (info.HasSerInfo()) RefuseUnreadable("the validation tree has no place for properties stored as attributes");
    const std::string complexName = o.GetDefaultObjectStoredAsPropertyName();
    const TSerializableObjectProperty* complex = o.ComplexPropertyAsAttribute();
    XmlNode e = info.CurrentXmlNode();
    auto setAttribute = [&](const std::string& name, const std::string& value) {
        if (e.HasAttribute(name)) RefuseUnreadable("attribute " + name + " is written twice on one element");
        e.SetAttribute(name, value);
    };
    for (int i = 0; i < o.AllPropertyCount(); ++i) {
        TSerializableObjectProperty& p = o.GetAllProperty(i);
        if (p.Name == "som" || (p.Name == "IsNil" && complex))
            RaiseAssertionFailed("Cannot have \"" + p.Name +
                                     "\" as a property on this object when using StorePropertiesAsAttributes because \"" +
                                     p.Name + "\" is a reserved name.",
                                 __FILE__, __LINE__);
        if (p.Name == complexName)
            RaiseAssertionFailed("Cannot have " + complexName +
                                     " as GetDefaultObjectStoredAsPropertyName because it is used by an existing property.",
                                 __FILE__, __LINE__);
        if (p.AsCdata())
            RaiseAssertionFailed("TODO: this scenario needs testing and probably some more code logic to support it.",
                                 __FILE__, __LINE__);
        if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
        if (!IsSimpleValueType(p.ValueType) && p.ValueType != svtSerializableObject)
            RaiseAssertionFailed("not implemented yet", __FILE__, __LINE__);
        if (!p.PropInfo) {
            if (p.ValueType != svtString)
                RefuseUnreadable("dynamic property " + p.Name + " of type " + std::string(ValueTypeName(p.ValueType)) +
                                 " stored as an attribute reads back as a string");
            if (InParentElement(info) || (complex && Serializer::EntryObject(*complex)))
                RefuseUnreadable("dynamic property " + p.Name + " stored as an attribute beside a complex property's object");
            if (!IsElementName(p.Name) || p.Name == "IsNil")
                RefuseUnreadable("property " + p.Name + " has a name that is no attribute name of its own");
            setAttribute(p.Name, ValueText(info, p, p.Value.AsString()));
            continue;
        }
        if (IsSimpleValueType(p.ValueType)) {
            setAttribute(p.Name, ValueText(info, p, Serializer::DeclaredText(o, *p.PropInfo)));
            continue;
        }
        TObject* obj = Serializer::EntryObject(p);
        if (!obj) {
            setAttribute("IsNil", "-1");
            continue;
        }
        auto* so = dynamic_cast<TSerializableObject*>(obj);
        if (!so) RaiseNotImplemented(obj->ClassName());
        // One element cannot tell two complex properties apart.
        if (so->StorePropertiesAsAttributes() && so->ComplexPropertyAsAttribute())
            RefuseUnreadable("the complex property of " + so->ActualClassName() + " inside that of " + o.ActualClassName());
        setAttribute(complexName, so->ActualClassName());
        info.SetCurrentProperty(&p);
        WriteObject(*so, info, false);
        info.SetCurrentProperty(nullptr);
    }
}

void WriteObject(TSerializableObject& o, TSaveSerializationInfo& info, bool listEntry)
{
    info.SetCurrentInstance(&o);
    XmlNode e = info.CurrentXmlNode();
    if (info.HasSerInfo()) {
        AddPairs(info.SerInfo(), {{"ClassName", o.ActualClassName()}, {"PropCount", std::to_string(o.AllPropertyCount())}});
    } else if (listEntry) {
        // Without the tree only the entry's own "ClassName" tells its class.
        if (info.Version < 3) RefuseUnreadable("the class of a list entry in version 2 without the validation tree");
        e.AppendTextChild("ClassName", o.ActualClassName());
    }
    if (o.StorePropertiesAsAttributes()) {
        WriteAttributes(o, info);
        info.SetCurrentInstance(nullptr);
        return;
    }
    MemoryStream unused;
    ++info.IndentLevel;
    for (int i = 0; i < o.AllPropertyCount(); ++i) {
        TSerializableObjectProperty& p = o.GetAllProperty(i);
        if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
        const XmlNode before = info.HasSerInfo() ? info.SerInfo().LastChild() : XmlNode();
        o.SaveProperty(p, unused, info);
        if (!info.HasSerInfo()) continue;
        // The pairs go to the twin of the element the property wrote.
        const XmlNode twin = info.SerInfo().LastChild();
        if (!twin || twin == before) RefuseUnreadable("property " + p.Name + " wrote no element");
        AddPairs(twin, {{"PropName", p.Name},
                        {"PropIndex", std::to_string(i)},
                        {"ValueType", std::to_string(static_cast<int>(p.ValueType))}});
    }
    --info.IndentLevel;
    info.SetCurrentInstance(nullptr);
}

// ---- reader

// The writer's "-1", and the "True" of the ordinary layout.
bool IsNilText(std::string_view text) { return text == "-1" || AnsiSameText(text, "True"); }

enum class ObjectPlace { Root, Property, ListEntry };

// afterClassChild: the element is a list entry's whose first child, "ClassName", is no property.
TSerializableObject* ReadObject(TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created, ObjectPlace place,
                                const TClassInfo* declared, bool afterClassChild = false);

// The class an object's element stands for, without the validation tree.
std::string ClassOfElement(const TLoadSerializationInfo& info, XmlNode e, const TSerializableObject* instance,
                           ObjectPlace place, const TClassInfo* declared, bool& classChild)
{
    classChild = false;
    if (place == ObjectPlace::ListEntry) {
        if (info.Version == 3 && e.FirstChild().NameIs("ClassName")) {
            classChild = true;
            return e.FirstChild().Text();
        }
        return "TSerializableObject";
    }
    if (instance) return instance->ActualClassName();
    if (place == ObjectPlace::Property && declared) return declared->Name();
    const TClassInfo& cls = *info.LoadClass;
    if (!Serializer::IsBaseClass(cls) && e.NameIs(Serializer::CompactRootName(cls, cls.Name(), info.Version)))
        return cls.Name();
    if (e.NameIs("object")) {
        if (cls.XmlNodeName() == "object")
            throw EPersistenceError("Node name \"" + e.Name() +
                                    "\" is not registered. Use RegisterXmlNodeClassName in the initialization section "
                                    "of the unit where it is defined.");
        return cls.XmlNodeName();
    }
    return e.Name();
}

// The class pair of an object's twin; in version 3 also on the twin's child of the same name.
std::string ClassOfTwin(const TLoadSerializationInfo& info, XmlNode twin)
{
    const Pairs pairs(twin);
    std::string_view value;
    if (pairs.Find("ClassName", value)) return std::string(value);
    if (info.Version == 3) {
        const Pairs inner(twin.Child(twin.Name()));
        if (inner.Find("ClassName", value)) return std::string(value);
    }
    return std::string(pairs.Required("ClassName"));
}

// The property an element names without the validation tree: its name, or in version 2 the
// obscured name form of a property-obscured property.
std::string PropertyOfElement(const TLoadSerializationInfo& info, const TSerializableObject& o, XmlNode c)
{
    std::string name = c.Name();
    if (info.Version == 2 && !o.FindProp(name)) {
        std::string decoded = DecodeElementName(name, {}, true, 2, false);
        if (o.FindProp(decoded)) name = std::move(decoded);
    }
    return name;
}

// The attribute layout: simple properties by name; the complex property from the complex-value
// attribute (a new object of the class it names, filled from this same element) or "IsNil".
void ReadAttributes(TLoadSerializationInfo& info, TSerializableObject& o, bool afterClassChild)
{
    const XmlNode e = info.CurrentXmlNode();
    const std::string complexName = o.GetDefaultObjectStoredAsPropertyName();
    // An attribute that names no declared property is a dynamic text property, unless the element
    // is shared with another object (see WriteAttributes) or the name is one of the layout's own.
    const bool alone = !InParentElement(info) && !e.HasAttribute(complexName);
    for (XmlAttribute a = e.FirstAttribute(); a; a = a.Next()) {
        const std::string name = a.Name();
        TSerializableObjectProperty* p = o.FindProp(name);
        if (p && p->PropInfo) {
            if (IsSimpleValueType(ValueTypeOfPropInfo(*p->PropInfo)))
                ApplySimpleValue(o, *p, ReadNamed(info, a.Value()), info);
        } else if (alone && name != "IsNil" && name != "som") {
            // Without stored types: text, or the type of a dynamic entry the object has already.
            TSerializableObjectProperty& entry = Serializer::FindLoadEntry(o, name, -1, svtString, false);
            if (!IsSimpleValueType(entry.ValueType)) RaiseNotImplemented(entry.Name + ": " + std::string(ValueTypeName(entry.ValueType)));
            ApplySimpleValue(o, entry, ReadSimple(entry.ValueType, a.Value(), info), info);
        }
    }
    TSerializableObjectProperty* complex = o.ComplexPropertyAsAttribute();
    if (!complex) return;
    if (e.HasAttribute(complexName)) {
        const std::string className = e.Attribute(complexName);
        auto nested = Serializer::RequirePersistent(
            TSerializableObject::CreateLoadInstance(info, className, *info.LoadClass), className);
        std::unique_ptr<TSerializableObject> unused;
        info.SetCurrentProperty(complex);
        // The nested object's own properties: attributes of this same element, or its children.
        ReadObject(info, nested.get(), unused, ObjectPlace::Property, nullptr, afterClassChild);
        info.SetCurrentProperty(nullptr);
        Serializer::SetEntryObject(*complex, std::move(nested));
    } else if (IsNilText(e.Attribute("IsNil"))) {
        Serializer::LoadNoObject(*complex, true);
    }
}

TSerializableObject* ReadObject(TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created, ObjectPlace place,
                                const TClassInfo* declared, bool afterClassChild)
{
    Serializer::EnterObject(info);
    const XmlNode e = info.CurrentXmlNode();
    const bool tree = info.HasSerInfo();
    bool classChild = false;
    const std::string className =
        tree ? ClassOfTwin(info, info.SerInfo()) : ClassOfElement(info, e, instance, place, declared, classChild);
    instance = &Serializer::ResolveInstance(info, className, instance, created);
    afterClassChild = afterClassChild || classChild;
    const XmlNode first = afterClassChild ? e.FirstChild().NextSibling() : e.FirstChild();

    {
        LoadingMark mark(*instance);
        info.SetCurrentInstance(instance);
        if (instance->StorePropertiesAsAttributes()) {
            ReadAttributes(info, *instance, afterClassChild);
        } else {
            // With the tree its count of properties, checked against the elements; without it, every element.
            std::int32_t count = 0;
            if (tree) {
                int available = 0;
                for (XmlNode c = first; c; c = c.NextSibling()) ++available;
                if (place == ObjectPlace::Root) --available;  // "SerializationInfo"
                count = Pairs(info.SerInfo()).Number("PropCount");
                KELVARA_ASSERT(count >= 0 && count <= available, "Property count exceeds the properties stored");
            }
            MemoryStream unused;
            XmlNode c = first;
            for (int i = 0; tree ? i < count : static_cast<bool>(c); ++i, c = c.NextSibling()) {
                info.SetXmlNode(c);
                if (tree) {
                    const Pairs pairs(info.SerInfo());
                    const std::int32_t type = pairs.Number("ValueType");
                    KELVARA_ASSERT(type <= 9, "ValueType out of range");
                    Serializer::LoadStoredProperty(*instance, pairs.Required("PropName"), pairs.Number("PropIndex"), type,
                                                   unused, info);
                } else {
                    // No stored types: text, converted to the declared type; object values by
                    // the declared type of their property. The element's place is only a hint
                    // at the property it names (usually the right one: its name is taken then).
                    const TSerializableObjectProperty* atPlace = i < instance->AllPropertyCount() ? &instance->GetAllProperty(i) : nullptr;
                    const bool named = atPlace && atPlace->PropInfo && c.NameIs(atPlace->Name);
                    const std::string name = named ? atPlace->Name : PropertyOfElement(info, *instance, c);
                    const TPropInfo* published = named || (atPlace && atPlace->PropInfo && AnsiSameText(atPlace->Name, name))
                                                     ? atPlace->PropInfo
                                                     : instance->ClassType().FindProperty(name);
                    TSerializableValueType type = svtString;
                    if (published && !IsSimpleValueType(ValueTypeOfPropInfo(*published)))
                        type = ValueTypeOfPropInfo(*published);
                    Serializer::LoadStoredProperty(*instance, name, i, type, unused, info);
                }
                info.SetXmlNode({});
            }
        }
        info.SetCurrentInstance(nullptr);
    }
    Serializer::FinishLoadedObject(*instance, info);
    return instance;
}

// An "Obj" element: nil or an object of the class it names.
std::unique_ptr<TObject> ReadEntry(XmlNode el, TLoadSerializationInfo& info)
{
    KELVARA_ASSERT(el.NameIs("Obj"), "Obj");
    info.SetXmlNode(el);
    bool present;
    if (info.HasSerInfo()) {
        const std::string som = info.SerInfo().Attribute("som");
        if (som != "" && som != "0" && som != "1") RaiseNotImplemented();
        present = som == "1";
    } else {
        present = static_cast<bool>(el.FirstChild());
    }
    std::unique_ptr<TSerializableObject> created;
    if (present) ReadObject(info, nullptr, created, ObjectPlace::ListEntry, nullptr);
    info.SetXmlNode({});
    return created;
}

// Entries of a list: the container twin's "Count" (or where older writers put it), else the
// number of children.
int ListCount(const TLoadSerializationInfo& info, XmlNode container)
{
    const int available = container.ChildCount();
    int count = available;
    if (info.HasSerInfo()) {
        const XmlNode twin = info.SerInfo();
        const Pairs pairs(twin);
        std::string_view value;
        if (pairs.Find("Count", value)) {
            count = PersistTextToInt(value);
        } else if (twin.HasAttribute("Count")) {
            count = PersistTextToInt(twin.Attribute("Count"));
        } else if (info.Version == 3) {
            const Pairs inner(twin.Child(twin.Name()));
            if (inner.Find("Count", value)) count = PersistTextToInt(value);
        }
    }
    KELVARA_ASSERT(count >= 0 && count <= available, "List count exceeds the items stored");
    return count;
}

}  // namespace

std::string Serializer::CompactRootName(const TClassInfo& cls, const std::string& className, std::int32_t version)
{
    if (version == 3 && cls.XmlNodeName() == "object") return className;
    return cls.XmlNodeName();
}

void Serializer::WriteCompact(TSerializableObject& o, XmlNode root, TSaveSerializationInfo& info)
{
    if (info.Version == 3)
        KELVARA_ASSERT(!IsBaseClass(o.ClassType()), "A plain persistent object has no class name for a compact root");
    if (o.FindProp(kSerializationInfo))
        RefuseUnreadable("a property named SerializationInfo on the root object");
    XmlNode serInfo;
    if (info.HasSerInfo()) {
        serInfo = root.AppendChild(kSerializationInfo);
        info.BeginSerInfo(serInfo);
    }
    info.SetXmlNode(root);
    WriteObject(o, info, false);
    info.SetXmlNode({});
    if (serInfo) {
        info.EndSerInfo();
        serInfo.MoveToEnd();
        serInfo.InsertCommentBefore(kDoNotEdit);
    }
}

void Serializer::SaveCompactProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info)
{
    std::string name = p.Name;
    if (info.Version == 2 && p.Obscured()) {
        KELVARA_ASSERT(o.GetVersion() == 3, "Obscured names in version 2 need a version-3 object");
        name = ObscuredNameV2(p.Name, true);
    }
    if (!IsElementName(name)) RefuseUnreadable("property " + p.Name + " has a name that is no element name");
    const bool tree = info.HasSerInfo();
    if (!tree && !p.PropInfo && p.ValueType != svtString)
        RefuseUnreadable("without the validation tree dynamic property " + p.Name + " of type " +
                         std::string(ValueTypeName(p.ValueType)) + " reads back as a string");

    XmlNode el = info.NodeNew(name);
    if (IsSimpleValueType(p.ValueType)) {
        const std::string text = p.PropInfo ? DeclaredText(o, *p.PropInfo) : DynamicText(p.Value, p.ValueType);
        el.SetText(ValueText(info, p, text), p.AsCdata());
        return;
    }
    if (!IsObjectValueType(p.ValueType)) RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(p.ValueType)));

    TObject* obj = EntryObject(p);
    if (!obj) {
        el.SetAttribute("IsNil", "-1");
        return;
    }
    info.SetCurrentProperty(&p);
    info.SetXmlNode(el);
    if (p.ValueType == svtSerializableObject) {
        auto* so = dynamic_cast<TSerializableObject*>(obj);
        if (!so) RaiseNotImplemented(obj->ClassName());
        if (tree) info.SerInfo().SetAttribute("som", "1");
        WriteObject(*so, info, false);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj); sl && p.ValueType == svtStringList) {
        if (tree) AddPairs(info.SerInfo(), {{"Count", std::to_string(sl->Count())}});
        for (int i = 0; i < sl->Count(); ++i) {
            if (info.Version < 3) {
                KELVARA_ASSERT(sl->Strings(i).empty(), "This scenario needs verifying");
                WriteEntry(sl->Objects(i), info);
                continue;
            }
            info.SetXmlNode(info.NodeNew(std::to_string(i)));
            info.NodeNew("Str").SetText(ValueText(info, p, sl->Strings(i)), p.AsCdata());
            WriteEntry(sl->Objects(i), info);
            info.SetXmlNode({});
        }
    } else if (auto* ol = dynamic_cast<TObjectList*>(obj); ol && p.ValueType == svtObjectList) {
        if (tree) AddPairs(info.SerInfo(), {{"Count", std::to_string(ol->Count())}});
        for (int i = 0; i < ol->Count(); ++i) WriteEntry(ol->Items(i), info);
    } else {
        RaiseNotImplemented(obj->ClassName());
    }
    info.SetXmlNode({});
    info.SetCurrentProperty(nullptr);
}

std::unique_ptr<TSerializableObject> Serializer::ReadCompact(XmlNode root, TSerializableObject* target,
                                                             TLoadSerializationInfo& info)
{
    // The validation tree is the root's last child and nothing else.
    const XmlNode last = root.LastChild();
    const bool treeFound = last.NameIs(kSerializationInfo);
    if (info.HasSerInfo()) {
        if (!treeFound)
            RaiseAssertionFailed("Cannot find " + std::string(kSerializationInfo) + " in " + root.Path(), __FILE__, __LINE__);
        info.BeginSerInfo(last);
    } else {
        KELVARA_ASSERT(!treeFound, "A validation tree in a document whose flags do not name it");
    }
    std::unique_ptr<TSerializableObject> created;
    info.SetXmlNode(root);
    ReadObject(info, target, created, ObjectPlace::Root, nullptr);
    info.SetXmlNode({});
    info.EndSerInfo();
    return created;
}

void Serializer::LoadCompactProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info)
{
    const TSerializableValueType type = LoadedValueType(p);
    const XmlNode v = info.CurrentXmlNode();
    if (IsSimpleValueType(type)) {
        ApplySimpleValue(o, p, ReadSimple(type, v.Text(), info), info);
        return;
    }
    if (!IsObjectValueType(type)) RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(type)));

    TObject* obj = p.PropInfo ? p.PropInfo->GetObject(o) : nullptr;
    bool present = !IsNilText(v.Attribute("IsNil"));
    // A nested object's twin says whether it was written; the writer leaves it out for nil.
    if (present && type == svtSerializableObject && info.HasSerInfo()) {
        const std::string som = info.SerInfo().Attribute("som");
        if (som != "" && som != "0" && som != "1") RaiseNotImplemented();
        present = som == "1";
    }
    if (!present) return LoadNoObject(p, true);
    info.SetCurrentProperty(&p);
    if (type == svtSerializableObject) {
        auto* existing = dynamic_cast<TSerializableObject*>(obj);
        KELVARA_ASSERT(!obj || existing, "Existing object is not persistent");
        std::unique_ptr<TSerializableObject> created;
        ReadObject(info, existing, created, ObjectPlace::Property, p.PropInfo ? &p.PropInfo->PropClass() : nullptr);
        if (!existing) SetEntryObject(p, std::move(created));
    } else if (type == svtStringList) {
        FillEntryList<TStringList>(p, obj, [&](TStringList& list) {
            const int count = ListCount(info, v);
            XmlNode item = v.FirstChild();
            for (int i = 0; i < count; ++i, item = item.NextSibling()) {
                if (info.Version < 3) {  // "Obj" elements holding the (empty) strings
                    std::string text = ReadNamed(info, item.Text());
                    list.Add(std::move(text), ReadEntry(item, info));
                    continue;
                }
                info.SetXmlNode(item);
                const XmlNode str = item.FirstChild();
                if (!str.NameIs("Str")) RaiseAssertionFailed(str.Name(), __FILE__, __LINE__);
                std::string text = ReadNamed(info, str.Text());
                list.Add(std::move(text), ReadEntry(str.NextSibling(), info));
                info.SetXmlNode({});
            }
        });
    } else {
        FillEntryList<TObjectList>(p, obj, [&](TObjectList& list) {
            list.Clear();
            const int count = ListCount(info, v);
            XmlNode item = v.FirstChild();
            for (int i = 0; i < count; ++i, item = item.NextSibling()) list.Add(ReadEntry(item, info));
        });
    }
    info.SetCurrentProperty(nullptr);
}

}  // namespace kelvara::detail
