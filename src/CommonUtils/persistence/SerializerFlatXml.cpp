// Flat property XML: an object's properties as child elements of an element that belongs to
// somebody else (the settings documents' layout), one element per property holding its text.
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/PersistenceText.h"
#include "CommonUtils/persistence/SerializerXml_p.h"
#include "CommonUtils/text/StringList.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara::detail {

namespace {

// The class name goes on the same element that then receives the object's properties. ReadEntry
// needs it to create list entries and attached objects. LoadElement fills the object its property
// already holds and does not look at it.
void SavePersistent(TSerializableObject& obj, XmlNode el, int depth)
{
    el.SetAttribute("classname", obj.ActualClassName());
    Serializer::SaveFlat(obj, el, depth + 1);
}

// The caller has already appended el under the property's name. An empty list leaves el without
// children or a marker, which keeps it distinct from nil, marked IsNil="True".
void SaveObjectProperty(TObject* obj, XmlNode el, int depth)
{
    // Nil has to be settled first, because the casts below give null for it too and the last
    // branch calls obj->ClassName().
    if (!obj) {
        el.SetAttribute("IsNil", "True");
    } else if (auto* so = dynamic_cast<TSerializableObject*>(obj)) {
        SavePersistent(*so, el, depth);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj)) {
        for (int i = 0; i < sl->Count(); ++i) {
            XmlNode item = el.AppendChild("item");
            // An empty string still gets its "item", so the entries after it keep their positions;
            // just the "value" child is left out.
            if (!sl->Strings(i).empty()) item.AppendTextChild("value", sl->Strings(i));
            // A string with nil attached gets no "object" child, and ReadStringList then attaches
            // nothing.
            if (auto* attached = dynamic_cast<TSerializableObject*>(sl->Objects(i)))
                SavePersistent(*attached, item.AppendChild("object"), depth);
        }
    } else if (auto* ol = dynamic_cast<TObjectList*>(obj)) {
        for (int i = 0; i < ol->Count(); ++i) {
            XmlNode item = el.AppendChild("item");
            // A nil entry keeps its place in the list as an item marked IsNil="True", which
            // ReadEntry turns back into nil.
            if (!ol->Items(i)) item.SetAttribute("IsNil", "True");
            else if (auto* entry = dynamic_cast<TSerializableObject*>(ol->Items(i))) SavePersistent(*entry, item, depth);
        }
    } else {
        RaiseNotImplemented(obj->ClassName());
    }
}

// An entry of a list: nil under IsNil="True", else an object of the class its "classname" names.
std::unique_ptr<TObject> ReadEntry(XmlNode el, int depth)
{
    // The match is exact, unlike IsNilText of the compact layout: "true" or "-1" here goes on to
    // object creation.
    if (el.Attribute("IsNil") == "True") return nullptr;
    return Serializer::CreateNewFlat(el.Attribute("classname"), el, TSerializableObject::StaticClass(), depth + 1);
}

// Adds one string for each child element without clearing the list first, unlike ReadObjectList.
void ReadStringList(TStringList& list, XmlNode el, int depth)
{
    PersistenceLogDebug([&] { return Format("    loading string %d xml nodes", {el.ChildCount()}); });
    // k counts XML items for the log and the error text; it is not an index into the list.
    int k = 0;
    for (XmlNode item = el.FirstChild(); item; item = item.NextSibling(), ++k) {
        PersistenceLogDebug([&] {
            return Format("    [%.2d] %s = %s ? %s", {k, item.Name(), "item", BoolToPersistText(item.NameIs("item"))});
        });
        if (!item.NameIs("item")) RaiseAssertionFailed(std::to_string(k), __FILE__, __LINE__);
        const XmlNode object = item.Child("object");
        const std::string value = item.Child("value").Text();
        // The object must be attached at the index Add returns. If the list held two strings
        // before loading, the first item has k = 0, which is the place of an older string.
        const int index = list.Add(value);
        PersistenceLogDebug([&] {
            return Format("      value (length = %d) = %s hasObject? %s",
                          {value.size(), value, BoolToPersistText(static_cast<bool>(object))});
        });
        if (object) list.SetObject(index, ReadEntry(object, depth));
    }
}

// Replaces the contents of the list: what it held before is cleared, then each item adds one
// entry, nil included, so positions match the document.
void ReadObjectList(TObjectList& list, XmlNode el, int depth)
{
    PersistenceLogDebug([&] { return Format("    loading %d object xml nodes", {el.ChildCount()}); });
    if (list.Count() > 0) {
        PersistenceLog(llNone, [&] { return Format("      clearing pre-existing %d objects from the list", {list.Count()}); });
        list.Clear();
    }
    int k = 0;
    for (XmlNode item = el.FirstChild(); item; item = item.NextSibling(), ++k) {
        PersistenceLogDebug([&] {
            return Format("    [%.2d] %s = %s ? xml IsNil = %s", {k, item.Name(), "item", item.Attribute("IsNil")});
        });
        if (!item.NameIs("item")) RaiseAssertionFailed(std::to_string(k), __FILE__, __LINE__);
        list.Add(ReadEntry(item, depth));
    }
}

// Applies one child element to the object. A null p means no property has the element's name, and
// the object's LoadUnknownProperty decides what becomes of it.
void LoadElement(TSerializableObject& o, TSerializableObjectProperty* p, XmlNode c, int depth)
{
    const std::string name = c.Name();
    if (!p) {
        PersistenceLogDebug([&] { return "  UNKNOWN: xml: " + name + " (prop: " + name + ") = " + c.Text(); });
        try {
            TSerializableValueType type = svtUnknown;
            PropertyValue value;
            std::unique_ptr<TObject> object;
            TPropertySerializationFlags flags;
            // When this returns true, the type, value, object and flags it filled in become a new
            // property, which takes over the object. When it returns false the element is passed
            // over without an error.
            if (o.LoadUnknownProperty(name, c, type, value, object, flags))
                o.AddProperty(name, type, std::move(value), std::move(object), flags);
        } catch (const std::exception& e) {
            const int position = c.IndexInParent();
            PersistenceLogError([&] {
                return Format("Cannot process unknown property value for: %s (xml: %s, %d): %s having value %s",
                              {name, name, position, e.what(), c.Text()});
            });
            throw EPersistenceError(Format("Cannot process unknown property value for: %s (xml: %s, %d): %s",
                                           {name, name, position, UserReason(e)}));
        }
        return;
    }
    // Undoes the PersistValue step of SaveFlat, so the two overrides of a class must be inverses.
    // For a class-typed property the result goes no further than the log, since its content is in
    // child elements.
    const std::string text = o.UnPersistValue(*p, c.Text());
    PersistenceLogDebug([&] { return "  " + name + " = " + text; });
    if (!p->PropInfo) {
        if (!IsSimpleValueType(p->ValueType))
            RaiseNotImplemented(p->Name + ": " + std::string(ValueTypeName(p->ValueType)));
        p->Value = text;
        return;
    }
    const TPropInfo& prop = *p->PropInfo;
    if (prop.Kind != TTypeKind::tkClass) {
        Serializer::SetDeclaredText(o, prop, text);
        return;
    }
    // Objects are loaded in place, so the owner must have created them beforehand, for instance in
    // its constructor. A nil one is not created here.
    TObject* obj = prop.GetObject(o);
    if (auto* so = dynamic_cast<TSerializableObject*>(obj)) {
        Serializer::LoadFlat(*so, c, depth + 1);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj)) {
        ReadStringList(*sl, c, depth);
    } else if (auto* ol = dynamic_cast<TObjectList*>(obj)) {
        ReadObjectList(*ol, c, depth);
    } else if (!obj) {
        // The platform's names of the two list classes.
        const TClassInfo& cls = prop.PropClass();
        // The list name serves the log line alone; the check that follows is the same for every
        // class.
        const char* listName = cls.InheritsFrom(TStringList::StaticClass())   ? "TStrings"
                               : cls.InheritsFrom(TObjectList::StaticClass()) ? "TObjectList"
                                                                              : nullptr;
        if (listName)
            PersistenceLogDebug([&] { return "    " + std::string(listName) + " is nil. XML IsNil = " + c.Attribute("IsNil"); });
        // With no object to fill, an element marked nil is the one thing that can be accepted;
        // anything else would lose stored data silently.
        if (c.Attribute("IsNil") != "True") RaiseAssertionFailed(name, __FILE__, __LINE__);
    } else {
        PersistenceLogDebug([&] { return Format("    object prop Not implemented! is Null? %s", {BoolToPersistText(false)}); });
        RaiseNotImplemented(obj->ClassName());
    }
}

}  // namespace

// Appends to an element the caller owns, in property order, so an exception midway leaves the
// earlier properties' elements in it. Depth counts nested objects, not elements: an entry of a
// list property of the depth 0 object is saved at depth 1, and loading counts the same way.
void Serializer::SaveFlat(TSerializableObject& o, XmlNode element, int depth)
{
    CheckDepth(depth);
    // Checked for the outermost object alone; nested ones arrive with a depth of at least 1.
    if (depth == 0) o.CheckSupportedVersion();
    for (int i = 0; i < o.AllPropertyCount(); ++i) {
        TSerializableObjectProperty& p = o.GetAllProperty(i);
        // The element is named by the property: a name that is no element name would make a
        // document that does not load, or loads another property.
        if (!IsElementName(p.Name))
            throw EPersistenceError("Property \"" + p.Name + "\" of " + o.ActualClassName() +
                                    " cannot be saved: its name cannot be an XML element name");
        std::string text;
        // Object properties bypass PersistValue as a whole; the nested object's simple properties
        // pass through its own PersistValue in the recursive call.
        if (p.PropInfo && p.PropInfo->Kind == TTypeKind::tkClass) {
            SaveObjectProperty(p.PropInfo->GetObject(o), element.AppendChild(p.Name), depth);
            continue;
        }
        if (p.PropInfo) {
            text = DeclaredText(o, *p.PropInfo);
        } else if (IsSimpleValueType(p.ValueType)) {
            text = p.Value.AsString();
        } else {
            // Reached by a dynamic property that holds an object or list, which has no form in
            // this layout.
            RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(p.ValueType)));
        }
        PersistenceLogDebug([&] { return Format("Saving property %s (persisted as %s) to xml as: %s", {p.Name, p.Name, text}); });
        text = o.PersistValue(p, std::move(text));
        PersistenceLogDebug([&] { return Format("  overriden value is: %s", {text}); });
        PersistenceLogDebug([&] { return "  target XML node is " + element.Name(); });
        PersistenceLogDebug([&] { return "  target XML element type is " + std::string(element.KindName()); });
        element.AppendTextChild(p.Name, text);
    }
}

// Elements are matched by name, so their order is free, and a property without an element keeps
// its present value. If a simple property's element occurs twice, the later one wins.
void Serializer::LoadFlat(TSerializableObject& o, XmlNode element, int depth)
{
    CheckDepth(depth);
    {
        LoadingMark mark(o);
        PersistenceLogDebug([&] { return o.ClassName() + ".LoadFromXML"; });
        int k = 0;
        for (XmlNode c = element.FirstChild(); c; c = c.NextSibling(), ++k) {
            TSerializableObjectProperty* p = o.FindProp(c.Name());
            try {
                // A nesting error passes through unchanged. Other errors are wrapped again by the
                // LoadFlat of each enclosing object, which adds the property name and the
                // element's position, counted from 0.
                LoadElement(o, p, c, depth);
            } catch (const EPersistenceNestingError&) {
                throw;
            } catch (const std::exception& e) {
                const std::string name = p ? p->Name : c.Name();
                PersistenceLogError([&] { return Format("Cannot set property value for: %s (%d): %s", {name, k, e.what()}); });
                throw EPersistenceError(Format("Cannot set property value for: %s (%d): %s", {name, k, UserReason(e)}));
            }
        }
        PersistenceLogDebug([] { return std::string("  ----"); });
    }
    // Runs after the block has ended the loading mark, and not at all if an element failed. Nested
    // objects are loaded inside the loop, so their AfterLoad comes before their owner's.
    o.AfterLoad();
}

std::unique_ptr<TSerializableObject> Serializer::CreateNewFlat(std::string_view className, XmlNode node,
                                                               const TClassInfo& cls, int depth)
{
    // LoadFlat checks the same depth again; checking here first means that no instance is
    // constructed when the limit is exceeded.
    CheckDepth(depth);
    PersistenceLogDebug([&] { return "XML Loading: Creating new instance of " + std::string(className); });
    auto obj = RequirePersistent(TSerializableObject::CreateNewInstance(className, cls), className);
    // obj still owns the new instance here, so it is destroyed if loading throws and the caller
    // gets no half-filled object.
    LoadFlat(*obj, node, depth);
    return obj;
}

}  // namespace kelvara::detail
