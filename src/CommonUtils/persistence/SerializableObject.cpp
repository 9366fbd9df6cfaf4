/*
 * Gives persistent objects their property list, their saving to and loading from XML or binary
 * documents, and the rules on versions. The constructor makes an entry for each declared property,
 * and loading adds dynamic ones for stored names the class does not know. A save first settles
 * versions through the object tree, then writes to a buffer, and only a complete buffer reaches
 * the stream or file; a load picks the reader from the first bytes. The Serializer functions at
 * the end move values between documents, entries and fields. The version recorded on loading
 * steers later saves.
 */
#include "CommonUtils/persistence/SerializableObject.h"

#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/PersistenceText.h"
#include "CommonUtils/persistence/SerializationInfo.h"
#include "CommonUtils/persistence/Serializer_p.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "CommonUtils/text/StringList.h"
#include "CommonUtils/persistence/VersionedSerializableObject.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/PrivateFile.h"
#include "platform/TextCase.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <utility>

namespace kelvara {

using detail::Serializer;

KELVARA_DEFINE_CLASS(TSerializableObject)
KELVARA_DEFINE_CLASS(TVersionedSerializableObject)

namespace {

struct CommentUrl {
    std::mutex mutex;
    std::string url = "https://www.quorvane.com";
};

CommentUrl& TheCommentUrl()
{
    static CommentUrl c;
    return c;
}

// A value type as a message names what a property holds.
const char* ValueTypeWords(TSerializableValueType type)
{
    switch (type) {
    case svtString: return "text";
    case svtInteger:
    case svtWord:
    case svtInt64: return "a whole number";
    case svtBoolean: return "a Boolean";
    case svtFloat: return "a number";
    case svtSerializableObject: return "an object";
    case svtStringList: return "a list of texts";
    case svtObjectList: return "a list of objects";
    case svtUnknown: break;
    }
    return "a value of unknown type";
}

bool IsListClass(const TClassInfo& cls)
{
    return cls.InheritsFrom(TStringList::StaticClass()) || cls.InheritsFrom(TObjectList::StaticClass());
}

}  // namespace

std::string PersistenceCommentUrl()
{
    auto& c = TheCommentUrl();
    std::lock_guard lock(c.mutex);
    return c.url;
}

void SetPersistenceCommentUrl(std::string_view url)
{
    auto& c = TheCommentUrl();
    std::lock_guard lock(c.mutex);
    c.url = std::string(url);
}

// Enumerations and sets count as texts because DeclaredText writes them by name. A class property
// must be a persistent object or one of the two lists; any other class raises. The constructor
// calls this for every declared property, so an unsupported one shows as soon as an object is
// created.
TSerializableValueType ValueTypeOfPropInfo(const TPropInfo& propInfo)
{
    switch (propInfo.Kind) {
    case TTypeKind::tkInteger: return svtInteger;
    case TTypeKind::tkWord: return svtWord;
    case TTypeKind::tkBoolean: return svtBoolean;
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkString: return svtString;
    case TTypeKind::tkFloat: return svtFloat;
    case TTypeKind::tkInt64: return svtInt64;
    case TTypeKind::tkClass: {
        const TClassInfo& cls = propInfo.PropClass();
        if (cls.InheritsFrom(TSerializableObject::StaticClass())) return svtSerializableObject;
        if (cls.InheritsFrom(TStringList::StaticClass())) return svtStringList;
        if (cls.InheritsFrom(TObjectList::StaticClass())) return svtObjectList;
        RaiseNotImplemented(cls.Name() + " for " + propInfo.Name);
    }
    }
    RaiseNotImplemented(propInfo.Name);
}

void InitializeSerializableUnit()
{
    WriteSimpleLog("serializable - init");
    RegisterClasses<TSerializableObject, TVersionedSerializableObject>();
    WriteSimpleLog("serializable - init - done");
}

void FinalizeSerializableUnit()
{
    WriteSimpleLog("serializable - finit");
    WriteSimpleLog("serializable - finit - done");
}

// ---- construction and destruction

TSerializableObject::TSerializableObject()
{
    // The class comes from the factory, so that subclass constructors already see the whole
    // property list (they set flags and defaults on it).
    const TClassInfo* cls = detail::TakeConstructingClass();
    KELVARA_ASSERT(cls != nullptr, "Persistent objects are created through their class's factory");
    // allProperties_ points into declaredProperties_, so the room for every entry is reserved
    // first: growth in the loop would move the entries and leave those pointers dangling.
    declaredProperties_.reserve(cls->Properties().size());
    allProperties_.reserve(cls->Properties().size());
    for (const auto& prop : cls->Properties()) {
        const TSerializableValueType type = ValueTypeOfPropInfo(*prop);
        // Declared entries take the first declaredCount_ places of allProperties_, in class order,
        // and dynamic ones follow. FindLoadEntry relies on this when it uses a stored index.
        ++declaredCount_;
        allProperties_.push_back(&declaredProperties_.emplace_back(this, prop->Name, prop.get(), type, PropertyValue(),
                                                                   nullptr, TPropertySerializationFlags{}));
    }
}

TSerializableObject::~TSerializableObject() = default;

void TSerializableObject::AfterConstruction()
{
    // The order matters: defaults first, then the owned objects, then the file, so that what the
    // file stores replaces the defaults and not the other way round. Running after the outermost
    // constructor lets subclass constructors set the defaults and the file name beforehand.
    ApplyDefaultPropValues();
    if (manageObjectProperties_) CreateManagedObjects();
    std::error_code ec;
    if (!registryFileName_.empty() && std::filesystem::exists(registryFileName_, ec))
        LoadFromFileRegistry(registryFileName_);
}

// Sets the declared, simple properties that have a default. The first default that does not
// convert, such as the text "abc" for an integer property, is logged and raised as
// EPersistenceError, and the rest are not tried.
void TSerializableObject::ApplyDefaultPropValues()
{
    for (std::size_t i = 0; i < allProperties_.size(); ++i) {
        const TSerializableObjectProperty& p = *allProperties_[i];
        if (!p.PropInfo || p.PropInfo->Kind == TTypeKind::tkClass) continue;
        auto it = defaultPropValues_.find(p.PropInfo);
        if (it == defaultPropValues_.end()) continue;
        try {
            Serializer::SetDeclaredValue(*this, *p.PropInfo, it->second);
        } catch (const std::exception& e) {
            detail::PersistenceLogError([&] {
                return Format("Cannot set default property value for: %s (%d): %s", {p.Name, i, e.what()});
            });
            throw EPersistenceError(Format("Cannot set property value for: %s (%d): %s", {p.Name, i, e.what()}));
        }
    }
}

// Gives each declared class property a new object of its declared class, which the owner takes
// over through SetObject. The property must still be empty, so a constructor must not fill it
// itself when manageObjectProperties_ is on.
void TSerializableObject::CreateManagedObjects()
{
    for (const auto& p : allProperties_) {
        if (!p->PropInfo || p->PropInfo->Kind != TTypeKind::tkClass) continue;
        KELVARA_ASSERT(p->PropInfo->GetObject(*this) == nullptr, p->Name);
        p->PropInfo->SetObject(*this, CreateInstanceOfClass(p->PropInfo->PropClass()));
    }
}

// ---- identity

void TSerializableObject::MakeAnonymousFor(std::string_view className)
{
    KELVARA_ASSERT(!IsAnonymous(), "Object is already anonymous");
    actualClassName_ = std::string(className);
}

// True while the object has only the name of one of the two base classes, so that nothing tells
// what it stands for. For objects of those classes, ResolveInstance sets the name read from the
// document.
bool TSerializableObject::IsUnknown() const
{
    return actualClassName_ == "TSerializableObject" || actualClassName_ == "TVersionedSerializableObject";
}

// ---- property list

TSerializableObjectProperty& TSerializableObject::GetAllProperty(int index) const
{
    return *allProperties_.at(static_cast<std::size_t>(index));
}

namespace {

// Lists up to this long are searched entry by entry; longer ones through the index.
constexpr std::size_t IndexedPropertyCount = 32;

// Equal for two names exactly when AnsiSameText takes them for the same.
std::string PropertyKey(std::string_view name)
{
    // Pure ASCII names take the cheap path; the others need Unicode case folding, which Qt
    // provides.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return AnsiLowerCase(name);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded().toStdString();
}

}  // namespace

// Finds an entry by name without regard to letter case; an empty or unknown name gives nullptr. Up
// to 32 entries are compared one by one; from 33 on, a hash index is used, which the first such
// search builds. AddProperty extends the index and DeleteProperty drops it, so any other change to
// allProperties_ has to keep it in step too.
TSerializableObjectProperty* TSerializableObject::FindProp(std::string_view name) const
{
    if (name.empty()) return nullptr;
    if (allProperties_.size() <= IndexedPropertyCount) {
        for (const auto& p : allProperties_)
            if (AnsiSameText(p->Name, name)) return p;
        return nullptr;
    }
    if (!propertyIndex_) {
        propertyIndex_ = std::make_unique<std::unordered_map<std::string, TSerializableObjectProperty*>>();
        for (auto* p : allProperties_) propertyIndex_->try_emplace(PropertyKey(p->Name), p);  // first wins
    }
    const auto it = propertyIndex_->find(PropertyKey(name));
    return it == propertyIndex_->end() ? nullptr : it->second;
}

TSerializableObjectProperty& TSerializableObject::AddProperty(std::string_view name, TSerializableValueType valueType,
                                                              PropertyValue value, TObject* objectValue,
                                                              TPropertySerializationFlags flags)
{
    if (FindProp(name)) throw EPersistenceError(Format("Property %s already exists", {name}));
    // Each dynamic entry is a separate heap object, so the pointers in allProperties_ and
    // references already handed out stay good as dynamicProperties_ grows.
    dynamicProperties_.push_back(std::make_unique<TSerializableObjectProperty>(this, std::string(name), nullptr, valueType,
                                                                                std::move(value), objectValue, flags));
    allProperties_.push_back(dynamicProperties_.back().get());
    if (propertyIndex_) propertyIndex_->try_emplace(PropertyKey(name), allProperties_.back());
    return *allProperties_.back();
}

TSerializableObjectProperty& TSerializableObject::AddProperty(std::string_view name, TSerializableValueType valueType,
                                                              PropertyValue value, std::unique_ptr<TObject> objectValue,
                                                              TPropertySerializationFlags flags)
{
    // The entry is made without the object first: if the name exists already, the call raises
    // while objectValue still owns the object, which is then freed.
    TSerializableObjectProperty& p = AddProperty(name, valueType, std::move(value), nullptr, flags);
    p.SetOwnedObject(std::move(objectValue));
    return p;
}

// Removes a dynamic entry. A name that matches nothing is ignored, and a declared property raises,
// since its entry stands for a field of the class.
void TSerializableObject::DeleteProperty(std::string_view name)
{
    for (auto it = allProperties_.begin(); it != allProperties_.end(); ++it) {
        if (!AnsiSameText((*it)->Name, name)) continue;
        if ((*it)->PropInfo)
            throw EPersistenceError(
                Format("Cannot delete property %s because it exists on the current class.", {name}));
        // The entry is freed before its pointer leaves allProperties_, because the comparison
        // needs *it, which erase would invalidate.
        std::erase_if(dynamicProperties_, [&](const auto& d) { return d.get() == *it; });
        allProperties_.erase(it);
        propertyIndex_.reset();  // built again when next needed
        return;
    }
}

// A dynamic entry can change its type along with its value, while a declared one keeps its type.
// Ownership differs too: a dynamic entry just stores the object pointer, after letting go of an
// object it owned, but a declared property takes the object over.
void TSerializableObject::ModifyProperty(std::string_view name, TSerializableValueType valueType, PropertyValue value,
                                         TObject* objectValue)
{
    TSerializableObjectProperty* p = FindProp(name);
    if (!p) throw EPersistenceError(Format("Property %s does not exists.", {name}));
    if (!p->PropInfo) {
        p->ValueType = valueType;
        p->SetOwnedObject(nullptr);
        p->ObjectValue = objectValue;
        p->Value = std::move(value);
        return;
    }
    if (p->ValueType != valueType)
        throw EPersistenceError(
            Format("Cannot change property %s type because it exists on the current class.", {name}));
    if (IsObjectValueType(valueType))
        p->PropInfo->SetObject(*this, std::unique_ptr<TObject>(objectValue));
    else
        Serializer::SetDeclaredValue(*this, *p->PropInfo, value);
}

// Walks a path such as A\B\C and returns the object that holds the last part: A is looked up here,
// B in A's object, and C is left to the caller. A name without a backslash returns this object.
// Each step on the way must exist and hold a persistent object; lists cannot be walked through,
// and a failing step raises an assertion.
TSerializableObject* TSerializableObject::GetObjectFor(std::string_view propertyPathName) const
{
    auto* current = const_cast<TSerializableObject*>(this);
    std::string_view rest = propertyPathName;
    for (std::size_t sep; (sep = rest.find('\\')) != std::string_view::npos; rest.remove_prefix(sep + 1)) {
        const std::string_view part = rest.substr(0, sep);
        TSerializableObjectProperty* p = current->FindProp(part);
        KELVARA_ASSERT(p != nullptr, "");
        KELVARA_ASSERT(IsObjectValueType(p->ValueType), "");
        TObject* obj = p->CurrentObjectValue();
        KELVARA_ASSERT(obj != nullptr, "");
        auto* next = dynamic_cast<TSerializableObject*>(obj);
        KELVARA_ASSERT(next != nullptr, "");
        current = next;
    }
    return current;
}

PropertyValue TSerializableObject::GetPropertyValue(std::string_view propertyPathName) const
{
    TSerializableObject* obj = GetObjectFor(propertyPathName);
    if (!obj) throw EPersistenceError(Format("Cannot find object for property %s", {propertyPathName}));
    const auto sep = propertyPathName.rfind('\\');
    // The part after the last backslash is the one GetObjectFor did not look up; without a
    // backslash it is the whole name.
    const std::string_view last = sep == std::string_view::npos ? propertyPathName : propertyPathName.substr(sep + 1);
    TSerializableObjectProperty* p = obj->FindProp(last);
    if (!p) throw EPersistenceError(Format("Cannot find property %s", {propertyPathName}));
    KELVARA_ASSERT(IsSimpleValueType(p->ValueType), "");
    return p->CurrentValue();
}

// Only declared properties can have a default. It is merely noted here and written to the field by
// ApplyDefaultPropValues, which AfterConstruction calls, so a constructor is the place to set it.
// A second call for the same name replaces the first value.
void TSerializableObject::SetDefaultPropValue(std::string_view name, PropertyValue value)
{
    TSerializableObjectProperty* p = FindProp(name);
    if (!p || !p->PropInfo) RaiseAssertionFailed(name, __FILE__, __LINE__);
    defaultPropValues_[p->PropInfo] = std::move(value);
}

// An attribute holds a simple value, so at most one object or list property is allowed, and it is
// remembered in complexPropertyAsAttribute_. All entries are checked before either field changes:
// a refusal leaves the old setting in force. Turning the option off clears both fields.
void TSerializableObject::SetStorePropertiesAsAttributes(bool on)
{
    TSerializableObjectProperty* complex = nullptr;
    if (on) {
        KELVARA_ASSERT(GetVersion() >= 2, "Properties stored as attributes need version 2 or 3");
        for (const auto& p : allProperties_) {
            // The declared type counts, because an entry's ValueType can hold the stored type
            // while a document is read.
            const TSerializableValueType type = p->PropInfo ? ValueTypeOfPropInfo(*p->PropInfo) : p->ValueType;
            if (IsSimpleValueType(type)) continue;
            if (complex)
                throw ENotSupported("Not supported: " +
                                    Format("Property %s is not a simple type and there is already another complex type "
                                           "which will be used as default (%s), so this one cannot be serialized as "
                                           "attribute.",
                                           {p->Name, complex->Name}));
            complex = p;
        }
    }
    storePropertiesAsAttributes_ = on;
    complexPropertyAsAttribute_ = complex;
}

// ---- versions

std::int32_t TSerializableObject::GetVersion() const
{
    std::int32_t version = GetDefaultVersion();
    // A class that writes version 3 by default follows the file it was loaded from: read from a
    // version 2 file, the object reports 2. A class with an older default stays at that version
    // whatever it was loaded from.
    if (version == 3 && loadedFromFileRegistry_) version = loadedVersion_;
    KELVARA_ASSERT(version >= 1, "Too old.");
    KELVARA_ASSERT(version <= 3, "Not old enough.");
    return version;
}

namespace {
// A list entry's object: none, or a persistent one.
void CheckSupportedEntry(const TObject* item, std::int32_t maxVersion)
{
    if (!item) return;
    const auto* so = dynamic_cast<const TSerializableObject*>(item);
    if (!so) RaiseNotImplemented(item->ClassName());
    so->CheckSupportedVersion(maxVersion);
}

// Descends into persistent objects and into the entries of both lists; empty entries pass.
// Together with CheckSupportedVersion it walks the whole tree, and an object of any other class
// raises.
void CheckSupportedObject(const TObject* obj, std::int32_t maxVersion)
{
    if (!obj) return;
    if (auto* so = dynamic_cast<const TSerializableObject*>(obj)) {
        so->CheckSupportedVersion(maxVersion);
    } else if (auto* sl = dynamic_cast<const TStringList*>(obj)) {
        for (int i = 0; i < sl->Count(); ++i) CheckSupportedEntry(sl->Objects(i), maxVersion);
    } else if (auto* ol = dynamic_cast<const TObjectList*>(obj)) {
        for (int i = 0; i < ol->Count(); ++i) CheckSupportedEntry(ol->Items(i), maxVersion);
    } else {
        RaiseNotImplemented(obj->ClassName());
    }
}
}  // namespace

// Makes sure before a save that no object in the tree is of a newer version than the one allowed:
// with a limit of 2, a single version 3 object deep inside raises. Entries of unknown type raise
// as well.
void TSerializableObject::CheckSupportedVersion(std::int32_t maxAllowedVersion) const
{
    if (GetVersion() > maxAllowedVersion)
        RaiseAssertionFailed(ClassName() + "(" + ActualClassName() + ")" +
                        Format(" - %d must be <= %d", {GetVersion(), maxAllowedVersion}), __FILE__, __LINE__);
    for (const auto& p : allProperties_) {
        if (p->ValueType == svtUnknown) RaiseNotImplemented();
        if (!IsObjectValueType(p->ValueType)) continue;
        const TObject* obj = p->CurrentObjectValue();
        // CheckSupportedObject would refuse such an object too, but here the message can name the
        // property.
        if (obj && p->PropInfo && !obj->InheritsFrom(TSerializableObject::StaticClass()) &&
            !IsListClass(obj->ClassType()))
            RaiseNotImplemented(obj->ClassName() + " for " + p->Name);
        CheckSupportedObject(obj, maxAllowedVersion);
    }
}

// ---- hooks

std::string TSerializableObject::GetCommentUrl() const { return PersistenceCommentUrl(); }

// info has to be a TSaveSerializationInfo, since the static_cast does not check it. XML output
// goes through info; only the binary form uses stream.
void TSerializableObject::SaveProperty(TSerializableObjectProperty& property, MemoryStream& stream,
                                       TSerializationInfo& info)
{
    auto& save = static_cast<TSaveSerializationInfo&>(info);
    if (info.SaveMode == smXML) Serializer::SaveXmlProperty(*this, property, save);
    else Serializer::SaveBinaryProperty(*this, property, stream, save);
}

void TSerializableObject::LoadProperty(TSerializableObjectProperty& property, MemoryStream& stream,
                                       TSerializationInfo& info)
{
    auto& load = static_cast<TLoadSerializationInfo&>(info);
    if (info.SaveMode == smXML) Serializer::LoadXmlProperty(*this, property, load);
    else Serializer::LoadBinaryProperty(*this, property, stream, load);
}

// Only relabels the entry and leaves its value alone. LoadStoredProperty calls it after reading a
// value whose stored type differs from the declared one, to put the declared type back. Between
// objects and simple values there is no conversion.
void TSerializableObject::ConvertValueType(TSerializableObjectProperty& property, TSerializableValueType newType)
{
    KELVARA_ASSERT(!IsObjectValueType(property.ValueType) && !IsObjectValueType(newType), "");
    property.ValueType = newType;
}

bool TSerializableObject::LoadUnknownProperty(std::string_view, XmlNode, TSerializableValueType&, PropertyValue&,
                                              std::unique_ptr<TObject>&, TPropertySerializationFlags&)
{
    return false;
}

// ---- streams

void TSerializableObject::SaveToStream(MemoryStream& stream, TSerializationMode mode, TSerializationFlags flags,
                                       std::int32_t enforceVersion)
{
    // Has to come before the check below: new objects inside an older document are first brought
    // to its version, otherwise a fresh version 3 object inside a version 1 document would be
    // refused.
    Serializer::JoinDocumentVersion(*this);
    // What it holds may be as new as the version written: an object that goes on in its own
    // version (its file's cannot carry its property flags) may hold objects of that version.
    CheckSupportedVersion(std::max(GetVersion(), Serializer::WrittenVersion(*this, mode, 0)));
    // Runs before WrittenVersion is asked again, so property flags that the hook changes still
    // count.
    BeforeSave();
    if (mode != smXML && mode != smBinary) RaiseNotImplemented();

    const TSerializationFlags obscured{sfObscured}, compact{sfCompact}, validated{sfCompact, sfCompactValidation};
    // Binary allows no flags or sfObscured alone. XML also allows sfCompact, with or without
    // sfCompactValidation, from version 2 on; obscured and compact cannot be combined.
    const bool plainOrObscured = flags.Empty() || flags == obscured;
    if (mode == smBinary) KELVARA_ASSERT(plainOrObscured, "");
    else KELVARA_ASSERT(plainOrObscured || ((flags == compact || flags == validated) && GetVersion() >= 2), "");

    const std::int32_t version = Serializer::WrittenVersion(*this, mode, enforceVersion);
    // Writing to a buffer first leaves the caller's stream unchanged when something raises
    // halfway.
    MemoryStream buffer;
    if (mode == smXML) {
        Serializer::WriteXml(*this, buffer, flags, version);
        // Back to the start, so that the hook can read the document from its first byte.
        buffer.SetPosition(0);
        AfterSaveToXml(buffer);
    } else {
        Serializer::WriteBinary(*this, buffer, flags, version);
    }
    stream.Write(buffer.Bytes());
}

namespace {

// Recognises the stream's kind and reads one object; target is filled when given.
std::unique_ptr<TSerializableObject> LoadObject(MemoryStream& stream, const TClassInfo& cls,
                                                TSerializableObject* target)
{
    if (stream.Position() >= stream.Size()) return nullptr;
    const std::string_view head = stream.Peek(4);
    std::int32_t first = 0;
    // Puts the four bytes together with the lowest first, whatever the machine's own order: 02 00
    // 00 00 gives 2.
    for (int i = 3; i >= 0; --i) first = static_cast<std::int32_t>((static_cast<std::uint32_t>(first) << 8) |
                                                                   static_cast<unsigned char>(head[static_cast<std::size_t>(i)]));
    TLoadSerializationInfo info;
    std::error_code ec;
    // Only a target whose own file exists counts as loading from it; FinishLoadedObject uses this
    // to decide whether objects follow the stored version.
    info.LoadingFromFileRegistry = target && !target->RegistryFileName().empty() &&
                                   std::filesystem::exists(target->RegistryFileName(), ec);
    // A number from 1 to 3 marks the binary form. XML cannot be taken for it: its first byte,
    // which is the lowest of the number, is "<" (60) or the start of the byte-order mark.
    if (first >= 1 && first <= 3) return Serializer::ReadBinary(stream, cls, target, info);
    // With or without a byte-order mark ("<" is the first character of every document).
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") || head.starts_with(std::string_view("<\0", 2)) ||
        head.starts_with(std::string_view("\0<", 2)))
        throw EPersistenceError("UTF-16 documents are not supported");
    if (head[0] == '<' || head == "\xEF\xBB\xBF<") return Serializer::ReadXml(stream, cls, target, info);
    if (head[0] == ';') RaiseNotImplemented();
    const auto byte = static_cast<unsigned char>(head[0]);
    TLogger* logger = TLogger::GetLogger();
    logger->log("Unknown stream type found.", llError);
    // The logger's stream dump shows control bytes as "[xNNNN]", so the log gets text, not the
    // document's raw bytes; a long stream is cut at 4096 bytes.
    std::istringstream dump(stream.Bytes().substr(stream.Position(), 4096));
    logger->logStream(dump, "Data stream is: ", llError);
    // The byte as a Latin-1 character in UTF-8; control characters as #n, so messages stay text.
    const std::string shown = byte < 0x20 ? Format("#%d", {byte}) : QString(QChar(byte)).toStdString();
    // A stream starting with the letter A gives "A = 65", and one starting with a byte of 5 gives
    // "#5 = 5".
    RaiseNotImplemented(Format("%s = %d", {shown, byte}));
}

}  // namespace

std::unique_ptr<TSerializableObject> TSerializableObject::LoadFromStream(MemoryStream& stream, const TClassInfo& cls)
{
    return LoadObject(stream, cls, nullptr);
}

// Fills this object. False means that there was nothing to read and that the object is unchanged;
// a document that cannot be read raises instead.
bool TSerializableObject::LoadObjectFromStream(MemoryStream& stream)
{
    if (stream.Position() >= stream.Size()) return false;
    LoadObject(stream, ClassType(), this);
    return true;
}

// The binary mode gives raw bytes, which may include zeros, so the result is readable text only
// for XML. It is a full save: BeforeSave runs, and objects inside an older document may take on
// its version.
std::string TSerializableObject::ToString(TSerializationMode mode)
{
    MemoryStream stream;
    SaveToStream(stream, mode);
    return stream.TakeBytes();
}

// ---- files

void TSerializableObject::SaveToFile(const std::string& fileName, TSerializationMode mode, TSerializationFlags flags,
                                     std::int32_t enforceVersion)
{
    detail::PersistenceLogDebug([&] { return Format("saving %s to file %s", {ClassName(), fileName}); });
    KELVARA_ASSERT(!fileName.empty(), "No file name");
    // Documents carry obscured values: folders made for them are the user's alone (0700).
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // Cleared so that an old error code is not reported; when the call fails without setting one,
    // the message falls back to ENOTDIR.
    errno = 0;
    if (!folder.empty() && !platform::ForceDirectories(folder.string()))
        throw EPersistenceError(Format("Cannot create the folder of file %s: %s",
                                       {fileName, SysErrorMessage(errno ? errno : ENOTDIR)}));

    // An object that cannot be saved raises here, before the file is touched.
    MemoryStream buffer;
    SaveToStream(buffer, mode, flags, enforceVersion);
    // The old file stays intact until the new one is whole on disk.
    platform::SaveFileAtomically(fileName, buffer.Bytes());
}

void TSerializableObject::LoadFromFile(const std::string& fileName)
{
    // Kept even when there is no file yet, so that SaveToFileRegistry can create it later. It also
    // has to be set before reading, because LoadObject and FinishLoadedObject look at it.
    registryFileName_ = fileName;
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(fileName, ec)) return;
    try {
        // Only a regular file, opened without blocking, and refused above the size limit unread.
        std::string bytes = platform::ReadRegularFile(fileName);
        // An empty file is treated like a missing one: the object keeps its values.
        if (bytes.empty()) return;
        MemoryStream stream(std::move(bytes));
        LoadObjectFromStream(stream);
    } catch (const std::exception& e) {
        detail::PersistenceLog(llError, [&] { return "Error loading file: " + fileName; }, &e);
        // The file stream's errors name the file already.
        if (dynamic_cast<const platform::EFileStreamError*>(&e)) throw EPersistenceError(e.what());
        throw EPersistenceError(detail::UserReason(e) + " in file " + fileName);
    }
}

void TSerializableObject::SaveToFileRegistry(TSerializationMode mode, TSerializationFlags flags)
{
    // Asked before the record below changes, because the answer depends on loadedVersion_ and
    // loadedFromFileRegistry_. The record is made only after the save, so a failed one leaves it
    // alone. An object that followed a version 2 file but had to be written as 3 follows version 3
    // from then on.
    const std::int32_t written = Serializer::WrittenVersion(*this, mode, 0);
    SaveToFile(registryFileName_, mode, flags, 0);
    loadedVersion_ = written;
    loadedFromFileRegistry_ = true;
    loadedFlags_ = flags;
    loadedMode_ = mode;
}

void TSerializableObject::SaveToFileRegistry(const std::string& fileName, TSerializationMode mode,
                                             TSerializationFlags flags)
{
    // A copy under another name: the object goes on belonging to its registry file, so neither
    // that name nor the recorded version changes.
    SaveToFile(fileName, mode, flags, 0);
}

// ---- flat property XML

void TSerializableObject::SaveToXML(XmlNode element) { Serializer::SaveFlat(*this, element, 0); }
void TSerializableObject::LoadFromXML(XmlNode element) { Serializer::LoadFlat(*this, element, 0); }

// ---- class lookup and creation

std::unique_ptr<TObject> TSerializableObject::CreateInstanceOfClass(const TClassInfo& cls)
{
    return cls.CreateInstance();
}

std::unique_ptr<TSerializableObject> TSerializableObject::CreateAnonymous(std::string_view className,
                                                                          const TClassInfo& cls)
{
    // cls has to derive from TSerializableObject, since neither cast is checked.
    auto obj = cls.CreateInstance([&](TObject& o) { static_cast<TSerializableObject&>(o).MakeAnonymousFor(className); });
    return std::unique_ptr<TSerializableObject>(static_cast<TSerializableObject*>(obj.release()));
}

// Tries the registered class first. The two list classes are created by name even when they are
// not registered, and what is left becomes an anonymous object of cls that keeps className, so a
// document naming an unknown class can still be loaded.
std::unique_ptr<TObject> TSerializableObject::CreateNewInstance(std::string_view className, const TClassInfo& cls)
{
    if (const TClassInfo* found = TClassRegistry::FindClass(className)) {
        if (auto obj = CreateInstanceOfClass(*found)) return obj;
    }
    if (AnsiSameText(className, "TStringList")) return std::make_unique<TStringList>();
    if (AnsiSameText(className, "TObjectList")) return std::make_unique<TObjectList>();
    return CreateAnonymous(className, cls);
}

std::unique_ptr<TObject> TSerializableObject::CreateNew(std::string_view className, XmlNode fromNode,
                                                        const TClassInfo& cls)
{
    return Serializer::CreateNewFlat(className, fromNode, cls, 0);
}

std::unique_ptr<TObject> TSerializableObject::CreateNew(XmlNode fromNode, const TClassInfo& cls)
{
    return CreateNew(fromNode.Attribute("classname"), fromNode, cls);
}

std::unique_ptr<TObject> TSerializableObject::CreateLoadInstance(const TSerializationInfo& info,
                                                                 std::string_view className, const TClassInfo& cls)
{
    // The class being loaded is created directly, without looking it up by name. A compact
    // document for which HasSerInfo is false does not take this way and goes through
    // CreateNewInstance below.
    if ((!info.Compact() || info.HasSerInfo()) && className == cls.Name()) {
        auto obj = CreateInstanceOfClass(cls);
        if (!obj)
            throw EPersistenceError("You must either call RegisterClass(" + cls.Name() +
                                    "); in the initialization section of the unit, or move the type declaration "
                                    "to the interface section.");
        return obj;
    }
    // An object inside another whose class this program does not know stands for itself alone: a
    // plain anonymous object with exactly the properties stored for it, which keeps the version it
    // was stored in (a document of an older version holds it). One of the loading class would carry
    // that class's properties too, and save them into the other program's object.
    return CreateNewInstance(className, info.CurrentInstance() ? TVersionedSerializableObject::StaticClass() : cls);
}

// ---- values of declared properties

namespace detail {

// Reads a field into a PropertyValue. Enumerations and sets come as numbers here, whereas
// DeclaredText gives their names; a class property has no simple value and gives null.
PropertyValue Serializer::DeclaredValue(const TObject& obj, const TPropInfo& prop)
{
    switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkWord:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet: return static_cast<std::int32_t>(prop.GetOrd(obj));
    case TTypeKind::tkBoolean: return prop.GetOrd(obj) != 0;
    case TTypeKind::tkInt64: return prop.GetOrd(obj);
    case TTypeKind::tkFloat: return prop.GetFloat(obj);
    case TTypeKind::tkString: return prop.GetString(obj);
    case TTypeKind::tkClass: break;
    }
    return {};
}

// Writes a value into a field, converting it to the property's kind. For enumerations and sets a
// text is read as names and anything else as a number, which must fit the names the property
// knows.
void Serializer::SetDeclaredValue(TObject& obj, const TPropInfo& prop, const PropertyValue& value)
{
    const bool text = std::holds_alternative<std::string>(value.storage());
    switch (prop.Kind) {
    case TTypeKind::tkInteger: prop.SetOrd(obj, static_cast<std::int32_t>(value.AsInt64())); break;
    case TTypeKind::tkWord: {
        const std::int64_t v = value.AsInt64();
        KELVARA_ASSERT(v >= 0 && v <= 65535, "Word value out of range");
        prop.SetOrd(obj, v);
        break;
    }
    case TTypeKind::tkBoolean: prop.SetOrd(obj, value.AsBoolean() ? 1 : 0); break;
    case TTypeKind::tkEnumeration:
        if (text) {
            prop.SetEnumText(obj, value.AsString());
        } else {
            // A number read for an enumeration (a stored type that differs) must name one of its values.
            const std::int64_t v = value.AsInt64();
            // With three names, only 0, 1 and 2 pass.
            if (v < 0 || static_cast<std::uint64_t>(v) >= prop.Names.size())
                throw EPropertyConvertError(Format("Invalid property element: %d", {v}));
            prop.SetOrd(obj, v);
        }
        break;
    case TTypeKind::tkSet:
        if (text) {
            prop.SetSetText(obj, value.AsString());
        } else {
            // Likewise a number read for a set holds only bits of its members: any other bit
            // would be lost on the next save by name.
            const std::int64_t v = value.AsInt64();
            // With three names only the lowest three bits may be set: 7 passes, while 8 shifted
            // right by 3 leaves 1 and is refused. From 63 names on, a value that is not negative
            // has no bits left over to test, and shifting by 64 or more would be undefined.
            if (v < 0 || (prop.Names.size() < 63 && (v >> prop.Names.size()) != 0))
                throw EPropertyConvertError(Format("Invalid property element: %d", {v}));
            prop.SetOrd(obj, v);
        }
        break;
    case TTypeKind::tkInt64: prop.SetOrd(obj, value.AsInt64()); break;
    case TTypeKind::tkFloat: prop.SetFloat(obj, value.AsDouble()); break;
    case TTypeKind::tkString: prop.SetString(obj, value.AsString()); break;
    case TTypeKind::tkClass: RaiseNotImplemented(prop.Name);
    }
}

void Serializer::SetDeclaredValue(TObject& obj, const TPropInfo& prop, PropertyValue&& value)
{
    if (prop.Kind == TTypeKind::tkString) prop.SetString(obj, std::move(value).AsString());
    else SetDeclaredValue(obj, prop, std::as_const(value));
}

// Gives the text form that SetDeclaredText reads back. Enumerations and sets are written by name,
// so a later change in the order of their values does not alter what a stored document means. An
// unsigned 32-bit field holding 4294967295 comes out as -1.
std::string Serializer::DeclaredText(const TObject& obj, const TPropInfo& prop)
{
    switch (prop.Kind) {
    // 32-bit properties are written signed, whether the field is signed or not.
    case TTypeKind::tkInteger: return std::to_string(static_cast<std::int32_t>(prop.GetOrd(obj)));
    case TTypeKind::tkWord:
    case TTypeKind::tkInt64: return std::to_string(prop.GetOrd(obj));
    case TTypeKind::tkBoolean: return BoolToPersistText(prop.GetOrd(obj) != 0);
    case TTypeKind::tkEnumeration: return prop.GetEnumText(obj);
    case TTypeKind::tkSet: return prop.GetSetText(obj);
    case TTypeKind::tkFloat: return FloatToPersistText(prop.GetFloat(obj));
    case TTypeKind::tkString: return prop.GetString(obj);
    case TTypeKind::tkClass: break;
    }
    RaiseNotImplemented(prop.Name);
}

void Serializer::SetDeclaredText(TObject& obj, const TPropInfo& prop, std::string_view text)
{
    switch (prop.Kind) {
    case TTypeKind::tkInteger: prop.SetOrd(obj, PersistTextToInt(text)); break;
    // Goes through SetDeclaredValue for its range check: "70000" is a valid 32-bit integer but no
    // word.
    case TTypeKind::tkWord: SetDeclaredValue(obj, prop, PersistTextToInt(text)); break;
    case TTypeKind::tkBoolean: prop.SetOrd(obj, PersistTextToBool(text) ? 1 : 0); break;
    case TTypeKind::tkEnumeration: prop.SetEnumText(obj, text); break;
    case TTypeKind::tkSet: prop.SetSetText(obj, text); break;
    case TTypeKind::tkInt64: prop.SetOrd(obj, PersistTextToInt64(text)); break;
    case TTypeKind::tkFloat: prop.SetFloat(obj, PersistTextToFloat(text)); break;
    case TTypeKind::tkString: prop.SetString(obj, std::string(text)); break;
    case TTypeKind::tkClass: RaiseNotImplemented(prop.Name);
    }
}

TObject* Serializer::EntryObject(const TSerializableObjectProperty& p) { return p.CurrentObjectValue(); }

// Hands obj over to where the property's object lives: the owner's field for a declared property,
// after checking its class, or the entry itself for a dynamic one. An empty obj clears the
// property.
void Serializer::SetEntryObject(TSerializableObjectProperty& p, std::unique_ptr<TObject> obj)
{
    if (p.PropInfo) {
        if (obj && !obj->InheritsFrom(p.PropInfo->PropClass()))
            RaiseAssertionFailed(Format("Found class %s for property %s of class %s",
                                   {obj->ClassName(), p.Name, p.PropInfo->PropClass().Name()}), __FILE__, __LINE__);
        p.PropInfo->SetObject(p.Owner(), std::move(obj));
    } else {
        p.SetOwnedObject(std::move(obj));
    }
}

void Serializer::LoadNoObject(TSerializableObjectProperty& p, bool stored)
{
    // Every caller relies on an object that its class creates and owns: loading it as nil would
    // leave the object without a part, and the program would fail on first use, at every start.
    if (p.PropInfo && p.Owner().ManageObjectProperties())
        throw EPersistenceError(Format("Property %s of %s %s, but the class creates and owns one",
                                       {p.Name, p.Owner().ActualClassName(),
                                        stored ? "is stored as nil" : "holds no stored object"}));
    if (!stored) RaiseAssertionFailed("No object element for " + p.Name, __FILE__, __LINE__);
    // A declared property that still holds an object is emptied, as the document says nil. A
    // dynamic entry needs nothing, since FindLoadEntry has made sure that it holds no object.
    if (p.PropInfo && p.PropInfo->GetObject(p.Owner())) SetEntryObject(p, nullptr);
}

// Finds the entry a stored property belongs to: the one at the stored index if the name matches
// too, else the declared property of that name, else a dynamic entry, which is added when there is
// none. So a property the class does not know is kept, not dropped. A declared property accepts
// another simple type and keeps its own; a dynamic entry takes on the stored type.
TSerializableObjectProperty& Serializer::FindLoadEntry(TSerializableObject& o, std::string_view name,
                                                       std::int32_t index, TSerializableValueType storedType,
                                                       bool typeStored)
{
    const std::size_t declared = o.declaredCount_;
    // Object values and simple values cannot stand for one another.
    auto checkStoredType = [&](const TSerializableObjectProperty& p, TSerializableValueType declaredType) {
        // An integer stored for a text passes here, as both are simple. An object stored for an
        // integer raises, and so does a list of texts where a list of objects is declared.
        if (storedType != declaredType && (IsObjectValueType(storedType) || IsObjectValueType(declaredType)))
            throw EPersistenceError(Format("Property %s of %s holds %s, but the document stores %s for it",
                                           {p.Name, o.ActualClassName(), ValueTypeWords(declaredType),
                                            ValueTypeWords(storedType)}));
    };
    // Usually the stored index still names the property: no search then.
    if (index >= 0 && static_cast<std::size_t>(index) < declared) {
        TSerializableObjectProperty& at = *o.allProperties_[static_cast<std::size_t>(index)];
        // If the class has changed since the document was written, another property may stand at
        // this index, so the name decides.
        if (AnsiSameText(at.Name, name)) {
            checkStoredType(at, ValueTypeOfPropInfo(*at.PropInfo));
            return at;
        }
    }
    const TPropInfo* published = o.ClassType().FindProperty(name);
    TSerializableObjectProperty* entry = o.FindProp(name);
    if (published) {
        if (!entry) RaiseAssertionFailed("for " + std::string(name), __FILE__, __LINE__);
        if (!AnsiSameText(entry->Name, name))
            RaiseAssertionFailed("Found " + entry->Name + " instead of " + std::string(name), __FILE__, __LINE__);
        KELVARA_ASSERT(entry->PropInfo == published, "");
        checkStoredType(*entry, ValueTypeOfPropInfo(*published));
        return *entry;
    }
    if (!entry) {
        PersistenceLogDebug([&] {
            return "  Cannot find property \"" + std::string(name) + "\" in class " + o.ClassName() +
                   ". Assuming unknown string.";
        });
        entry = &o.AddProperty(name, storedType);
    }
    KELVARA_ASSERT(entry->ObjectValue == nullptr, "Property holds an object before it is read");
    // A dynamic entry of another type takes the stored one: the value read replaces its own and has
    // to be read as it was written.
    if (typeStored && entry->ValueType != storedType) {
        entry->ValueType = storedType;
        entry->Value = {};
    }
    return *entry;
}

void Serializer::LoadStoredProperty(TSerializableObject& o, std::string_view name, std::int32_t index,
                                    std::int32_t storedType, MemoryStream& in, TLoadSerializationInfo& info)
{
    // Checked before the cast, so that a number outside this range does not go on as a type.
    KELVARA_ASSERT(storedType >= 0 && storedType <= 9, "ValueType out of range");
    const auto type = static_cast<TSerializableValueType>(storedType);
    // The type counts as stored unless the document is compact and HasSerInfo is false; then a
    // dynamic entry keeps the type it has.
    TSerializableObjectProperty& p = FindLoadEntry(o, name, index, type, !info.Compact() || info.HasSerInfo());
    const TSerializableValueType declaredType = p.PropInfo ? ValueTypeOfPropInfo(*p.PropInfo) : p.ValueType;
    // While it is read, a declared entry carries the type the document used: an integer stored for
    // a float property is read as an integer. Afterwards ConvertValueType puts the declared type
    // back, which is why declaredType is taken before this line.
    if (p.PropInfo) p.ValueType = type;
    o.LoadProperty(p, in, info);
    if (p.PropInfo && type != declaredType) o.ConvertValueType(p, declaredType);
}

// Stops the recursions over the object tree. The document itself is depth 1, its objects are depth
// 2, and MaxPersistenceDepth itself is still allowed. Objects that refer back to each other end
// here with an error instead of recursing without end.
void Serializer::CheckDepth(int depth)
{
    if (depth > MaxPersistenceDepth)
        throw EPersistenceNestingError(
            Format("The document is nested too deeply (more than %d objects).", {MaxPersistenceDepth}));
}

void Serializer::JoinVersion(TObject* obj, std::int32_t version, int depth)
{
    if (!obj) return;
    CheckDepth(depth);
    if (auto* so = dynamic_cast<TSerializableObject*>(obj)) {
        // Only objects that have no file version yet and whose class writes the current version
        // are changed. They are marked as if loaded from a file of the given version, which makes
        // GetVersion return it. Others keep their version, but the walk still goes on into what
        // they hold.
        if (!so->loadedFromFileRegistry_ && so->GetDefaultVersion() == CurrentSerializerVersion) {
            so->loadedVersion_ = version;
            so->loadedFromFileRegistry_ = true;
        }
        for (const auto& p : so->allProperties_)
            if (IsObjectValueType(p->ValueType)) JoinVersion(p->CurrentObjectValue(), version, depth + 1);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj)) {
        for (int i = 0; i < sl->Count(); ++i) JoinVersion(sl->Objects(i), version, depth + 1);
    } else if (auto* ol = dynamic_cast<TObjectList*>(obj)) {
        for (int i = 0; i < ol->Count(); ++i) JoinVersion(ol->Items(i), version, depth + 1);
    }
}

void Serializer::JoinDocumentVersion(TSerializableObject& document)
{
    // Whether the document's file existed when it was loaded makes no difference: a document of an
    // older version (its own, or its file's) holds new objects in that version either way.
    const std::int32_t version = document.GetVersion();
    // New objects of this version already fit the document, so there is nothing to adjust.
    if (version == CurrentSerializerVersion) return;
    for (const auto& p : document.allProperties_)
        if (IsObjectValueType(p->ValueType)) JoinVersion(p->CurrentObjectValue(), version, 2);
}

namespace {

// Whether an XML document of that version can carry the property flags in obj and every object it
// holds: version 1 carries none, version 2 no obscured property (its element name needs an object
// of version 3).
bool CarriesFlags(const TObject* obj, std::int32_t version, int depth)
{
    if (!obj || version >= CurrentSerializerVersion) return true;
    Serializer::CheckDepth(depth);
    if (auto* so = dynamic_cast<const TSerializableObject*>(obj)) {
        for (int i = 0; i < so->AllPropertyCount(); ++i) {
            const TSerializableObjectProperty& p = so->GetAllProperty(i);
            // One such property anywhere in the tree settles the answer and ends the walk.
            if (version == 1 ? !p.Flags().Empty() : p.Obscured()) return false;
            if (IsObjectValueType(p.ValueType) && !CarriesFlags(p.CurrentObjectValue(), version, depth + 1)) return false;
        }
    } else if (auto* sl = dynamic_cast<const TStringList*>(obj)) {
        for (int i = 0; i < sl->Count(); ++i)
            if (!CarriesFlags(sl->Objects(i), version, depth + 1)) return false;
    } else if (auto* ol = dynamic_cast<const TObjectList*>(obj)) {
        for (int i = 0; i < ol->Count(); ++i)
            if (!CarriesFlags(ol->Items(i), version, depth + 1)) return false;
    }
    return true;
}

}  // namespace

// Chooses the version to write. A positive enforceVersion wins but must not exceed the object's
// own version: an object at version 2 can be written as 1, not as 3. With 0 the object's own
// version is taken, or its default one when XML in its own version could not carry the property
// flags.
std::int32_t Serializer::WrittenVersion(const TSerializableObject& o, TSerializationMode mode,
                                        std::int32_t enforceVersion)
{
    const std::int32_t own = o.GetVersion();
    if (enforceVersion < 0) throw ENotSupported("Not supported: EnforceVersion must be 0 or positive");
    if (enforceVersion > 0) {
        if (enforceVersion > CurrentSerializerVersion)
            throw ENotSupported("Not supported: " +
                                Format("EnforceVersion %d must be smaller or equal to current serializer version %d",
                                       {enforceVersion, CurrentSerializerVersion}));
        if (enforceVersion > own)
            throw ENotSupported("Not supported: " + Format("Version %d must be smaller or equal to supported version %d",
                                                           {enforceVersion, own}));
        return enforceVersion;
    }
    // An object that follows the older version of its file goes on in its own version once that
    // older one cannot carry its property flags: an obscured value is never written in the clear,
    // and the object can still be saved. (The binary form carries obscured values in any version.)
    if (mode == smXML && own < o.GetDefaultVersion() && !CarriesFlags(&o, own, 1)) return o.GetDefaultVersion();
    return own;
}

void Serializer::RecordLoaded(TSerializableObject& o, const TLoadSerializationInfo& info, bool fromOwnFile)
{
    // An object standing for an unknown class keeps the version it was stored in.
    if (auto* versioned = dynamic_cast<TVersionedSerializableObject*>(&o); versioned && versioned->OverrideVersion == 0)
        versioned->OverrideVersion = info.Version;
    o.loading_ = false;
    // With fromOwnFile false, GetVersion does not follow the stored version but returns the class
    // default. SaveToFileRegistry sets these same four fields after a save.
    o.loadedFromFileRegistry_ = fromOwnFile;
    o.loadedVersion_ = info.Version;
    o.loadedFlags_ = info.SaveFlags();
    o.loadedMode_ = info.SaveMode;
}

// Gets the object to fill: the given instance, or a new one that created then owns, so the
// reference is good only as long as the caller keeps created.
TSerializableObject& Serializer::ResolveInstance(TLoadSerializationInfo& info, const std::string& className,
                                                 TSerializableObject* instance,
                                                 std::unique_ptr<TSerializableObject>& created)
{
    if (!instance) {
        created = RequirePersistent(TSerializableObject::CreateLoadInstance(info, className, *info.LoadClass), className);
        instance = created.get();
    }
    // An object of a specific class must carry the name the document gives; an object of a base
    // class stands for whatever was stored and takes the name over.
    if (!IsBaseClass(instance->ClassType())) {
        if (className != instance->ActualClassName())
            RaiseAssertionFailed("Found class \"" + className + "\" instead of " + instance->ActualClassName(), __FILE__,
                                 __LINE__);
    } else {
        instance->actualClassName_ = className;
    }
    return *instance;
}

void Serializer::FinishLoadedObject(TSerializableObject& o, TLoadSerializationInfo& info)
{
    std::error_code ec;
    const bool ownFile = !o.registryFileName_.empty() && std::filesystem::exists(o.registryFileName_, ec);
    // Objects read with the target from its own file follow that file's version, as the target does.
    RecordLoaded(o, info, info.LoadingFromFileRegistry && (ownFile || info.Depth > 1));
    // Runs after the record is made, so the hook can rely on GetVersion and the loaded flags.
    o.AfterLoad();
    LeaveObject(info);
}

bool Serializer::IsBaseClass(const TClassInfo& cls)
{
    // Comparing addresses works because each class has a single TClassInfo, a static inside its
    // StaticClass. Derived classes do not count.
    return &cls == &TSerializableObject::StaticClass() || &cls == &TVersionedSerializableObject::StaticClass();
}

std::unique_ptr<TSerializableObject> Serializer::RequirePersistent(std::unique_ptr<TObject> obj,
                                                                   std::string_view className)
{
    KELVARA_ASSERT(obj != nullptr, "No instance created");
    if (!obj->InheritsFrom(TSerializableObject::StaticClass()))
        throw EPersistenceError("Found class \"" + std::string(className) + "\" where a persistent object is expected");
    // InheritsFrom has proved the class, so the unchecked cast holds; when that test fails, obj is
    // freed as the exception leaves.
    return std::unique_ptr<TSerializableObject>(static_cast<TSerializableObject*>(obj.release()));
}

std::string UserReason(const std::exception& e)
{
    if (const auto* assertion = dynamic_cast<const EAssertionFailed*>(&e)) return assertion->Reason();
    return e.what();
}

// The texts are built only when the calling thread's level (its own, else the process's) lets them through.
void PersistenceLog(TLogLevel level, const std::function<std::string()>& text, const std::exception* e)
{
    TLogger* logger = TLogger::GetLogger();
    if (logger->IsEnabled(level)) logger->log(text(), level, e);
}

void PersistenceLogDebug(const std::function<std::string()>& text) { PersistenceLog(llDebug, text); }

void PersistenceLogError(const std::function<std::string()>& text) { PersistenceLog(llError, text); }

}  // namespace detail

}  // namespace kelvara
