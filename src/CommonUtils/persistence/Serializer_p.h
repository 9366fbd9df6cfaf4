// Internals of TSerializableObject's formats (XML documents in the ordinary and the compact layout,
// binary form, flat property XML), which live in their own .cpp files. Not part of the interface.
#pragma once

#include "CommonUtils/logging/LogLevel.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "CommonUtils/persistence/SerializationInfo.h"
#include "platform/Exception.h"

#include <functional>
#include <memory>
#include <string>

namespace kelvara::detail {

// A document nested beyond MaxPersistenceDepth: one sentence, passed up through every level of
// nesting as it is (the levels add nothing to it).
KELVARA_EXCEPTION(EPersistenceNestingError, EPersistenceError);

// An exception's message for a text a user sees: without the source position of an assertion.
std::string UserReason(const std::exception& e);

struct Serializer {
    // ---- declared property values (SerializableObject.cpp)
    static PropertyValue DeclaredValue(const TObject& obj, const TPropInfo& prop);
    static void SetDeclaredValue(TObject& obj, const TPropInfo& prop, const PropertyValue& value);
    static void SetDeclaredValue(TObject& obj, const TPropInfo& prop, PropertyValue&& value);  // a text moved in
    static std::string DeclaredText(const TObject& obj, const TPropInfo& prop);
    static void SetDeclaredText(TObject& obj, const TPropInfo& prop, std::string_view text);
    // The object of an object-valued entry, declared or dynamic.
    static TObject* EntryObject(const TSerializableObjectProperty& p);
    // Puts an object a reader created into an entry (declared: class checked; dynamic: owned).
    static void SetEntryObject(TSerializableObjectProperty& p, std::unique_ptr<TObject> obj);
    // A reader found no object for an object-valued entry: nil stored, or (stored false) none at
    // all. An object that the entry's class creates and owns refuses the document, naming the
    // property; any other entry becomes nil where nil was stored.
    static void LoadNoObject(TSerializableObjectProperty& p, bool stored);
    // The entry that a stored property record fills (the readers' property lookup). typeStored: the
    // document states storedType (a compact document without its validation tree does not, and
    // storedType is then a guess); a dynamic entry of another type then takes the stored one.
    static TSerializableObjectProperty& FindLoadEntry(TSerializableObject& o, std::string_view name,
                                                      std::int32_t index, TSerializableValueType storedType,
                                                      bool typeStored);
    // Nesting is bounded, so that a crafted document cannot exhaust the stack.
    static void CheckDepth(int depth);
    static void EnterObject(TSerializationInfo& info) { CheckDepth(++info.Depth); }
    static void LeaveObject(TSerializationInfo& info) { --info.Depth; }
    static void RecordLoaded(TSerializableObject& o, const TLoadSerializationInfo& info, bool fromOwnFile);
    // The objects nested in a document of an older version (its own, or that of the file it was
    // read from) that follow no file of their own take that version, as objects loaded with it did.
    static void JoinDocumentVersion(TSerializableObject& document);
    static void JoinVersion(TObject* obj, std::int32_t version, int depth);
    // The version a save writes: the enforced one (checked against the object's), else the
    // object's, or its default where the version it follows cannot carry its property flags.
    static std::int32_t WrittenVersion(const TSerializableObject& o, TSerializationMode mode,
                                       std::int32_t enforceVersion);
    static void SetLoading(TSerializableObject& o, bool on) { o.loading_ = on; }
    static bool IsBaseClass(const TClassInfo& cls);
    // The stored class must be a persistent one (a list class in its place is a damaged document).
    static std::unique_ptr<TSerializableObject> RequirePersistent(std::unique_ptr<TObject> obj,
                                                                  std::string_view className);

    // ---- shared by the XML and binary readers (SerializableObject.cpp)
    // The object a stored class name is read into: instance, or one created (into created) from the
    // name; a descendant instance must carry that class name.
    static TSerializableObject& ResolveInstance(TLoadSerializationInfo& info, const std::string& className,
                                                TSerializableObject* instance,
                                                std::unique_ptr<TSerializableObject>& created);
    // One stored property record: the entry it belongs to (declared or dynamic), its value read as
    // the stored type, then converted to the declared type where the two differ.
    static void LoadStoredProperty(TSerializableObject& o, std::string_view name, std::int32_t index,
                                   std::int32_t storedType, MemoryStream& in, TLoadSerializationInfo& info);
    // After the last property: the loaded state, AfterLoad, and one level of nesting less.
    static void FinishLoadedObject(TSerializableObject& o, TLoadSerializationInfo& info);

    // ---- XML documents: the frame, choosing the layout (SerializerXmlDocument.cpp)
    static void WriteXml(TSerializableObject& o, MemoryStream& out, TSerializationFlags flags, std::int32_t version);
    static void SaveXmlProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info);
    static std::unique_ptr<TSerializableObject> ReadXml(MemoryStream& in, const TClassInfo& cls,
                                                        TSerializableObject* target, TLoadSerializationInfo& info);
    static void LoadXmlProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info);

    // ---- ordinary XML layout (SerializerXml.cpp)
    static void WriteOrdinary(TSerializableObject& o, XmlNode document, TSaveSerializationInfo& info);
    static void SaveOrdinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info);
    static std::unique_ptr<TSerializableObject> ReadOrdinary(XmlNode root, TSerializableObject* target,
                                                             TLoadSerializationInfo& info);
    static void LoadOrdinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info);

    // ---- compact XML layout, attribute layout and validation tree (SerializerCompactXml.cpp)
    // The root element's name: in version 3 the class name, unless the class names its element.
    static std::string CompactRootName(const TClassInfo& cls, const std::string& className, std::int32_t version);
    static void WriteCompact(TSerializableObject& o, XmlNode root, TSaveSerializationInfo& info);
    static void SaveCompactProperty(TSerializableObject& o, TSerializableObjectProperty& p, TSaveSerializationInfo& info);
    static std::unique_ptr<TSerializableObject> ReadCompact(XmlNode root, TSerializableObject* target,
                                                            TLoadSerializationInfo& info);
    static void LoadCompactProperty(TSerializableObject& o, TSerializableObjectProperty& p, TLoadSerializationInfo& info);

    // ---- binary form (SerializerBinary.cpp)
    static void WriteBinary(TSerializableObject& o, MemoryStream& out, TSerializationFlags flags, std::int32_t version);
    static void SaveBinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, MemoryStream& out,
                                   TSaveSerializationInfo& info);
    static std::unique_ptr<TSerializableObject> ReadBinary(MemoryStream& in, const TClassInfo& cls,
                                                           TSerializableObject* target, TLoadSerializationInfo& info);
    static void LoadBinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, MemoryStream& in,
                                   TLoadSerializationInfo& info);

    // ---- flat property XML (SerializerFlatXml.cpp)
    static void SaveFlat(TSerializableObject& o, XmlNode element, int depth);
    static void LoadFlat(TSerializableObject& o, XmlNode element, int depth);
    static std::unique_ptr<TSerializableObject> CreateNewFlat(std::string_view className, XmlNode node,
                                                              const TClassInfo& cls, int depth);
};

// Fills the list that a list entry holds, or a new one, which then goes into the entry.
template <class List, class Fill>
void FillEntryList(TSerializableObjectProperty& p, TObject* held, Fill fill)
{
    std::unique_ptr<List> fresh;
    auto* list = held ? dynamic_cast<List*>(held) : (fresh = std::make_unique<List>()).get();
    KELVARA_ASSERT(list != nullptr, "Property does not hold a " + List::StaticClass().Name());
    fill(*list);
    if (fresh) Serializer::SetEntryObject(p, std::move(fresh));
}

// Marks an object as being filled for as long as it lives, exceptions included.
struct LoadingMark {
    TSerializableObject& o;
    explicit LoadingMark(TSerializableObject& obj) : o(obj) { Serializer::SetLoading(o, true); }
    ~LoadingMark() { Serializer::SetLoading(o, false); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;
};

// Debug and error lines of the persistence unit; the text is only built when it is written.
void PersistenceLog(TLogLevel level, const std::function<std::string()>& text, const std::exception* e = nullptr);
void PersistenceLogDebug(const std::function<std::string()>& text);
void PersistenceLogError(const std::function<std::string()>& text);

}  // namespace kelvara::detail
