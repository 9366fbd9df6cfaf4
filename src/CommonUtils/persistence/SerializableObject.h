// TSerializableObject: the base of every object the system keeps on disk. Its declared persistent
// properties (the class's registered properties, inherited first) form the property list, which
// dynamic properties extend; the object saves itself as an XML document, in the binary form or as
// flat property XML, and loads itself back. Objects are created through the one factory (New<T>(),
// TClassInfo::CreateInstance), which runs the after-construction step: defaults, owned objects,
// and the object's own file when it has one.
//
// Ownership: the object owns the objects of its declared object properties (std::unique_ptr fields)
// and the entries of its property list; lists own their items; a dynamic entry owns the objects
// that a reader created for it. Nothing is freed twice and nothing that a document created leaks.
#pragma once

#include "CommonUtils/persistence/ClassInfo.h"
#include "CommonUtils/persistence/MemoryStream.h"
#include "CommonUtils/persistence/PropertyValue.h"
#include "CommonUtils/persistence/SerializableObjectProperty.h"
#include "CommonUtils/persistence/SerializationTypes.h"
#include "CommonUtils/persistence/XmlDocument.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvara {

class TSerializationInfo;
class TLoadSerializationInfo;
// FileRegistry.h and platform/Registry.h
enum TFileRegistryFolderType : std::uint8_t;
namespace platform {
enum HKEY : std::uint32_t;
}
namespace detail {
struct Serializer;
}

KELVARA_EXCEPTION(ENotSupported, Exception);
KELVARA_EXCEPTION(EPersistenceError, Exception);

class TSerializableObject : public TObject {
    KELVARA_CLASS(TSerializableObject, TObject)

public:
    ~TSerializableObject() override;

    // ---- identity
    // The stored class name of an anonymous object (a class this program does not know), else
    // the class name.
    const std::string& ActualClassName() const { return actualClassName_.empty() ? ClassName() : actualClassName_; }
    bool IsAnonymous() const { return !actualClassName_.empty(); }
    void MakeAnonymousFor(std::string_view className);
    // Stored under one of the base class names.
    bool IsUnknown() const;

    // ---- copying and comparing (each step traced at debug level; obscured values print as "***")
    // A new object of the same class with this object's values; an anonymous object is cloned as an
    // anonymous object of the same actual class name with copies of its dynamic entries.
    virtual std::unique_ptr<TSerializableObject> Clone() const;
    // Deep copy of the values of the entries this object has; nothing for an absent source.
    virtual void CopyFrom(const TSerializableObject* source);
    // Also two anonymous objects standing for the same class.
    static bool SameClass(const TObject* obj1, const TObject* obj2);
    // Whether Equals compares the two property by property.
    static bool AreComparable(const TObject* obj1, const TObject* obj2);
    // Deep and exact (texts case-sensitive, no tolerance for doubles; NaN equals NaN, so that an
    // object always equals itself); dynamic entries are matched by name, in any order.
    bool Equals(const TObject* obj) const override;

    // ---- property list
    int AllPropertyCount() const { return static_cast<int>(allProperties_.size()); }
    TSerializableObjectProperty& GetAllProperty(int index) const;
    TSerializableObjectProperty* FindProp(std::string_view name) const;  // ignoring case
    // A dynamic property; the object is not owned unless given as unique_ptr.
    TSerializableObjectProperty& AddProperty(std::string_view name, TSerializableValueType valueType,
                                             PropertyValue value = {}, TObject* objectValue = nullptr,
                                             TPropertySerializationFlags flags = {});
    TSerializableObjectProperty& AddProperty(std::string_view name, TSerializableValueType valueType,
                                             PropertyValue value, std::unique_ptr<TObject> objectValue,
                                             TPropertySerializationFlags flags = {});
    void DeleteProperty(std::string_view name);
    // A declared object property takes ownership of objectValue (and frees the object it held).
    void ModifyProperty(std::string_view name, TSerializableValueType valueType, PropertyValue value,
                        TObject* objectValue);
    TSerializableObject* GetObjectFor(std::string_view propertyPathName) const;  // parts separated by "\"
    PropertyValue GetPropertyValue(std::string_view propertyPathName) const;
    // Records the default of a declared property; constructors call it, the after-construction step
    // assigns it once.
    void SetDefaultPropValue(std::string_view name, PropertyValue value);

    // ---- versions
    virtual std::int32_t GetDefaultVersion() const { return CurrentSerializerVersion; }
    // GetDefaultVersion, or the version of the object's own file when the default is 3.
    std::int32_t GetVersion() const;
    void CheckSupportedVersion() const { CheckSupportedVersion(GetVersion()); }
    void CheckSupportedVersion(std::int32_t maxAllowedVersion) const;

    // ---- hooks
    virtual std::string GetCommentUrl() const;
    virtual std::string PersistValue(const TPropInfo& propInfo, std::string value) { (void)propInfo; return value; }
    virtual std::string PersistValue(const TSerializableObjectProperty& property, std::string value)
    {
        (void)property;
        return value;
    }
    virtual std::string UnPersistValue(const TPropInfo& propInfo, std::string value) { (void)propInfo; return value; }
    virtual std::string UnPersistValue(const TSerializableObjectProperty& property, std::string value)
    {
        (void)property;
        return value;
    }
    // Writes or reads one property in the operation's mode (the stream serves the binary form).
    virtual void SaveProperty(TSerializableObjectProperty& property, MemoryStream& stream, TSerializationInfo& info);
    virtual void LoadProperty(TSerializableObjectProperty& property, MemoryStream& stream, TSerializationInfo& info);
    virtual void ConvertValueType(TSerializableObjectProperty& property, TSerializableValueType newType);
    virtual void AfterLoad() {}
    virtual void BeforeSave() {}
    // Asked by the flat XML reader for an element that names no property; true adds a dynamic one.
    virtual bool LoadUnknownProperty(std::string_view name, XmlNode node, TSerializableValueType& valueType,
                                     PropertyValue& value, std::unique_ptr<TObject>& objectValue,
                                     TPropertySerializationFlags& flags);
    virtual void AfterSaveToXml(MemoryStream& stream) { (void)stream; }
    // Before an XML document is parsed, the loading class's BeforeLoadFromXml hook (a class-level
    // one, see TClassInfo) gets a copy of the input: the class of the object being filled, or the
    // class asked for when the document creates its object.
    virtual std::string GetDefaultObjectStoredAsPropertyName() const { return "complexValue"; }

    // ---- streams and files
    // Writes at the stream's position; nothing reaches the stream when a step fails.
    void SaveToStream(MemoryStream& stream, TSerializationMode mode, TSerializationFlags flags = {},
                      std::int32_t enforceVersion = 0);
    // A new object of the class the stream names (registered classes only; others load as anonymous
    // objects of cls); nothing when the stream holds nothing from its position on.
    static std::unique_ptr<TSerializableObject> LoadFromStream(MemoryStream& stream,
                                                   const TClassInfo& cls = TSerializableObject::StaticClass());
    // Fills this object from the stream; false when the stream holds nothing from its position on.
    bool LoadObjectFromStream(MemoryStream& stream);

    // Builds the file in memory, writes it to a temporary file in the same folder and renames it
    // over the old one: a failed save leaves the previous file as it was.
    void SaveToFile(const std::string& fileName, TSerializationMode mode, TSerializationFlags flags = {},
                    std::int32_t enforceVersion = 0);
    // A missing or empty file changes nothing; a broken one raises an error naming the file.
    void LoadFromFile(const std::string& fileName);
    void LoadFromFileRegistry(const std::string& fileName) { LoadFromFile(fileName); }
    // The file of a file-registry name (FileRegistry.h), or of a registry root key and path.
    void LoadFromFileRegistry(std::string_view fileName, TFileRegistryFolderType folderType);
    void LoadFromFileRegistry(std::string_view fileName, platform::HKEY regKey, std::string_view regPath);
    void SaveToFileRegistry(TSerializationMode mode, TSerializationFlags flags = {});
    void SaveToFileRegistry(const std::string& fileName, TSerializationMode mode, TSerializationFlags flags = {});
    void SaveToFileRegistry(std::string_view fileName, TFileRegistryFolderType folderType, TSerializationMode mode,
                            TSerializationFlags flags = {});
    std::string ToString(TSerializationMode mode);

    // ---- flat property XML: the object's properties as child elements of an element it does not own
    void SaveToXML(XmlNode element);
    void LoadFromXML(XmlNode element);

    // ---- class lookup and creation
    // A registered class, then "TStringList" and "TObjectList", else an anonymous object of cls.
    static std::unique_ptr<TObject> CreateNewInstance(std::string_view className,
                                                      const TClassInfo& cls = TSerializableObject::StaticClass());
    static std::unique_ptr<TObject> CreateNew(std::string_view className, XmlNode fromNode,
                                              const TClassInfo& cls = TSerializableObject::StaticClass());
    static std::unique_ptr<TObject> CreateNew(XmlNode fromNode,
                                              const TClassInfo& cls = TSerializableObject::StaticClass());
    static std::unique_ptr<TObject> CreateInstanceOfClass(const TClassInfo& cls);
    // An anonymous object of cls standing for className.
    static std::unique_ptr<TSerializableObject> CreateAnonymous(std::string_view className,
                                                                const TClassInfo& cls = TSerializableObject::StaticClass());
    // The object a reader fills for a stored class name: cls itself when the name is cls's, a known
    // class, else an anonymous object: of cls for the document's own object, a versioned one (which
    // keeps its stored version) for an object inside it.
    static std::unique_ptr<TObject> CreateLoadInstance(const TSerializationInfo& info, std::string_view className,
                                                       const TClassInfo& cls);

    // ---- state
    bool LoadedFromFileRegistry() const { return loadedFromFileRegistry_; }
    std::int32_t LoadedVersion() const { return loadedVersion_; }
    TSerializationFlags LoadedFlags() const { return loadedFlags_; }
    TSerializationMode LoadedMode() const { return loadedMode_; }
    const std::string& RegistryFileName() const { return registryFileName_; }
    // Set before the after-construction step (through the factory's prepare step) to have the
    // object read its file there.
    void SetRegistryFileName(std::string fileName) { registryFileName_ = std::move(fileName); }
    bool ManageObjectProperties() const { return manageObjectProperties_; }
    void SetManageObjectProperties(bool on) { manageObjectProperties_ = on; }
    // The attribute layout of compact XML: simple properties as attributes of the object's element,
    // the one property of another type (the complex property) as the element's content. Switching
    // it on needs version 2 or 3 and at most one complex property.
    bool StorePropertiesAsAttributes() const { return storePropertiesAsAttributes_; }
    void SetStorePropertiesAsAttributes(bool on);
    TSerializableObjectProperty* ComplexPropertyAsAttribute() const { return complexPropertyAsAttribute_; }
    bool Loading() const { return loading_; }

protected:
    TSerializableObject();
    void AfterConstruction() override;

private:
    friend struct detail::Serializer;
    friend class TSerializableObjectProperty;

    void ApplyDefaultPropValues();
    void CreateManagedObjects();

    std::size_t declaredCount_ = 0;  // the declared properties lead the property list
    std::map<const TPropInfo*, PropertyValue> defaultPropValues_;
    bool loadedFromFileRegistry_ = false;
    bool storePropertiesAsAttributes_ = false;
    TSerializableObjectProperty* complexPropertyAsAttribute_ = nullptr;
    std::int32_t loadedVersion_ = 0;
    TSerializationFlags loadedFlags_;
    TSerializationMode loadedMode_ = smBinary;
    bool loading_ = false;
    std::string registryFileName_;
    bool manageObjectProperties_ = true;
    // The entries in order, the declared ones first. Those are made in one block with the object
    // (the block never grows, so entries keep their places); a dynamic entry is made on its own.
    std::vector<TSerializableObjectProperty*> allProperties_;
    std::vector<TSerializableObjectProperty> declaredProperties_;
    std::vector<std::unique_ptr<TSerializableObjectProperty>> dynamicProperties_;
    // Names (case folded) to entries, built once the list is long: a document may add any number of
    // unknown properties, and looking each up by a walk of the list would make loading quadratic.
    mutable std::unique_ptr<std::unordered_map<std::string, TSerializableObjectProperty*>> propertyIndex_;
    std::string actualClassName_;
};

// The value type a declared property is written as (ValueTypeOfPropInfo).
TSerializableValueType ValueTypeOfPropInfo(const TPropInfo& propInfo);

// The maker's web address that every XML document carries in its second comment (a setting).
std::string PersistenceCommentUrl();
void SetPersistenceCommentUrl(std::string_view url);

// The unit's initialisation (registers the base classes) and finalisation, with their trace lines.
void InitializeSerializableUnit();
void FinalizeSerializableUnit();

// Nesting of objects a document may hold before it is refused as damaged.
inline constexpr int MaxPersistenceDepth = 200;

}  // namespace kelvara
