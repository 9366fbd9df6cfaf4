// The binary form of persistent objects: the same values as the XML document, in the same order,
// without names; little-endian numbers, strings as a byte count and UTF-8 (or obscured) bytes.
// The stream is outside input: every count and length is checked against what remains.
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/Obscuring.h"
#include "CommonUtils/persistence/Serializer_p.h"
#include "CommonUtils/text/StringList.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara::detail {

namespace {

// The count is written even for empty text, as four zero bytes; "abc" takes 4 + 3 = 7 bytes.
// ReadString relies on this prefix to find the end.
void WriteRaw(MemoryStream& out, std::string_view bytes)
{
    out.WriteValue<std::int32_t>(static_cast<std::int32_t>(bytes.size()));
    out.Write(bytes);
}

// Used for class names, property names and the signature, which follow the flag of the whole
// stream and ignore the flags of a property.
void WriteString(MemoryStream& out, const TSerializationInfo& info, std::string_view text)
{
    WriteRaw(out, info.Obscured() ? ObscureString(text) : std::string(text));
}

// The stream's flag wins over the property's, so a value is obscured once at most. With neither
// flag set the text goes out as it is.
void WriteValueString(MemoryStream& out, const TSerializationInfo& info, const TSerializableObjectProperty& p,
                      std::string_view text)
{
    if (info.Obscured()) WriteRaw(out, ObscureString(text));
    else if (p.Obscured()) WriteRaw(out, PropertyObscureString(text));
    else WriteRaw(out, text);
}

[[noreturn]] void Corrupted(long long size)
{
    RaiseAssertionFailed(Format("Data Stream corrupted. Could not read requested data of size %d", {size}), __FILE__, __LINE__);
}

std::string ReadString(MemoryStream& in, const TSerializationInfo& info)
{
    const std::int32_t length = in.ReadValue<std::int32_t>();
    // Checked before any bytes are taken: with 5 bytes left, a length of 6 is refused, as is a
    // negative one. Zero is valid and gives an empty text.
    if (length < 0 || static_cast<std::size_t>(length) > in.Remaining()) Corrupted(length);
    return ReadObscurableText(std::string(in.ReadBytes(static_cast<std::size_t>(length))), info.Obscured());
}

// A count of entries that each take at least minBytes must fit in what remains.
std::int32_t ReadCount(MemoryStream& in, std::size_t minBytes)
{
    const std::int32_t count = in.ReadValue<std::int32_t>();
    // Dividing what remains avoids a product that could overflow. With 30 bytes left and 11 per
    // entry, 30 / 11 is 2, so a count of 3 is refused before a loop starts.
    if (count < 0 || static_cast<std::size_t>(count) > in.Remaining() / minBytes)
        RaiseAssertionFailed(Format("Data Stream corrupted. Count %d exceeds the data that remains", {count}), __FILE__, __LINE__);
    return count;
}

// Only 1 counts as true; 0 and 2 to 255 read as false.
bool ReadBool(MemoryStream& in) { return in.ReadValue<std::uint8_t>() == 1; }

// Writes the class name, the number of properties, then for each property its name, index, value
// type and value. ReadObject takes them in the same order, and nothing marks where a field begins,
// so a change here needs the same change there. An unobscured name "Id" costs 4 + 2 bytes, the
// index 4 and the type 2, before the value.
void WriteObject(TSerializableObject& o, MemoryStream& out, TSaveSerializationInfo& info)
{
    info.SetCurrentInstance(&o);
    WriteString(out, info, o.ActualClassName());
    out.WriteValue<std::int32_t>(o.AllPropertyCount());
    for (int i = 0; i < o.AllPropertyCount(); ++i) {
        TSerializableObjectProperty& p = o.GetAllProperty(i);
        // The type number goes out ahead of the value, so a declared entry's type must be settled
        // before SaveProperty runs.
        if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
        WriteString(out, info, p.Name);
        out.WriteValue<std::int32_t>(i);
        out.WriteValue<std::uint16_t>(p.ValueType);
        o.SaveProperty(p, out, info);
    }
    info.SetCurrentInstance(nullptr);
}

// Puts one byte before the object: 0 for none, with nothing after it, or 1 followed by the whole
// object. Objects that are not TSerializableObject are refused before that byte is written.
void WriteNested(TObject* obj, MemoryStream& out, TSaveSerializationInfo& info)
{
    if (!obj) {
        out.WriteValue<std::uint8_t>(0);
        return;
    }
    auto* so = dynamic_cast<TSerializableObject*>(obj);
    if (!so) RaiseNotImplemented(obj->ClassName());
    out.WriteValue<std::uint8_t>(1);
    WriteObject(*so, out, info);
}

TSerializableObject* ReadObject(MemoryStream& in, TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created);

// Counterpart of WriteNested. An existing object is filled in place; without one, the new object
// comes back through the result, and the caller takes ownership. A 0 byte gives nullptr: list
// elements rely on this, while LoadBinaryProperty deals with a 0 for a single object before it
// calls here.
std::unique_ptr<TObject> ReadNested(MemoryStream& in, TObject* existing, TLoadSerializationInfo& info)
{
    const std::uint8_t som = in.ReadValue<std::uint8_t>();
    if (som == 0) return nullptr;
    if (som != 1) RaiseNotImplemented();
    std::unique_ptr<TSerializableObject> created;
    if (existing) {
        auto* target = dynamic_cast<TSerializableObject*>(existing);
        KELVARA_ASSERT(target != nullptr, "Existing object is not persistent");
        ReadObject(in, info, target, created);
    } else {
        ReadObject(in, info, nullptr, created);
    }
    return created;
}

// Reads what WriteObject wrote. The class name comes first because ResolveInstance needs it, along
// with the instance offered, to settle which object is filled. The raw pointer returned is that
// object; created is where ownership of a new one is passed back. Nested objects come back here
// through LoadStoredProperty, so calls go as deep as the stored tree.
TSerializableObject* ReadObject(MemoryStream& in, TLoadSerializationInfo& info, TSerializableObject* instance,
                                std::unique_ptr<TSerializableObject>& created)
{
    Serializer::EnterObject(info);
    const std::string className = ReadString(in, info);
    instance = &Serializer::ResolveInstance(info, className, instance, created);
    {
        LoadingMark mark(*instance);
        // A record takes at least a name length, an index, a value type and one value byte.
        const std::int32_t count = ReadCount(in, 11);
        info.SetCurrentInstance(instance);
        for (int i = 0; i < count; ++i) {
            const std::string name = ReadString(in, info);
            const std::int32_t index = in.ReadValue<std::int32_t>();
            const std::uint16_t type = in.ReadValue<std::uint16_t>();
            Serializer::LoadStoredProperty(*instance, name, index, type, in, info);
        }
        info.SetCurrentInstance(nullptr);
    }
    // Placed after the block so that the loading mark is gone and the instance popped before the
    // object is finished.
    Serializer::FinishLoadedObject(*instance, info);
    return instance;
}

}  // namespace

// Writes the header, then the object tree. Version and flags go first and in the clear, because
// the reader needs them to decode the signature, the first text in the stream. Version 1 stores
// its flag in one byte, later versions the whole set in eight, so the signature starts at byte 5
// or byte 12.
void Serializer::WriteBinary(TSerializableObject& o, MemoryStream& out, TSerializationFlags flags,
                             std::int32_t version)
{
    TSaveSerializationInfo info;
    info.SaveMode = smBinary;
    info.Version = version;
    // Checks the flags against info.Version, so the version has to be assigned above.
    info.SetSaveFlags(flags);
    out.WriteValue<std::int32_t>(version);
    if (version == 1) out.WriteValue<std::uint8_t>(flags.Contains(sfObscured) ? 1 : 0);
    else out.WriteValue<std::int64_t>(flags.Bits());
    WriteString(out, info, SerializableSignature);
    WriteObject(o, out, info);
}

// Writes one value without its name or type, which WriteObject has already put out. Simple types
// are written at a fixed width or as text and return from the switch; object types leave it by
// break and are written below.
void Serializer::SaveBinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, MemoryStream& out,
                                    TSaveSerializationInfo& info)
{
    if (p.PropInfo) p.ValueType = ValueTypeOfPropInfo(*p.PropInfo);
    else KELVARA_ASSERT(p.ValueType != svtUnknown, "Dynamic property of unknown type");
    // DeclaredValue is asked for simple types only; the object types take their content from
    // EntryObject instead.
    const PropertyValue value = p.PropInfo && IsSimpleValueType(p.ValueType) ? DeclaredValue(o, *p.PropInfo) : p.Value;
    switch (p.ValueType) {
    case svtString:
        WriteValueString(out, info, p, p.PropInfo ? DeclaredText(o, *p.PropInfo) : value.AsString());
        return;
    case svtInteger: out.WriteValue<std::int32_t>(static_cast<std::int32_t>(value.AsInt64())); return;
    case svtWord: out.WriteValue<std::uint16_t>(static_cast<std::uint16_t>(value.AsInt64())); return;
    case svtBoolean: out.WriteValue<std::uint8_t>(value.AsBoolean() ? 1 : 0); return;
    case svtFloat: out.WriteValue<double>(value.AsDouble()); return;
    case svtInt64: out.WriteValue<std::int64_t>(value.AsInt64()); return;
    case svtSerializableObject:
    case svtStringList:
    case svtObjectList: break;
    default: RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(p.ValueType)));
    }

    TObject* obj = EntryObject(p);
    // This byte says that there is no object, so 1 means none. It has the opposite sense to the
    // byte WriteNested adds, and a single object carries both: 0, then 1.
    out.WriteValue<std::uint8_t>(obj ? 0 : 1);
    if (!obj) return;
    // Stays on top while nested objects are written, which lets CurrentInstanceIsListElement tell
    // whether they belong to a list.
    info.SetCurrentProperty(&p);
    if (p.ValueType == svtSerializableObject) {
        if (!dynamic_cast<TSerializableObject*>(obj)) RaiseNotImplemented(obj->ClassName());
        WriteNested(obj, out, info);
    } else if (auto* sl = dynamic_cast<TStringList*>(obj); sl && p.ValueType == svtStringList) {
        // An unobscured list with the one string "ab" and no object gives count 1, length 2, the
        // two letters and a 0 byte: 4 + 4 + 2 + 1 = 11 bytes after the flag byte.
        out.WriteValue<std::int32_t>(sl->Count());
        for (int i = 0; i < sl->Count(); ++i) {
            WriteValueString(out, info, p, sl->Strings(i));
            WriteNested(sl->Objects(i), out, info);
        }
    } else if (auto* ol = dynamic_cast<TObjectList*>(obj); ol && p.ValueType == svtObjectList) {
        out.WriteValue<std::int32_t>(ol->Count());
        for (int i = 0; i < ol->Count(); ++i) WriteNested(ol->Items(i), out, info);
    } else {
        RaiseNotImplemented(obj->ClassName());
    }
    info.SetCurrentProperty(nullptr);
}

// Reads the header in the order WriteBinary uses, then the tree. A given target is offered to
// ReadObject for filling; the result carries ownership of an object made on the way, so a caller
// with its own target should keep using that pointer. The object's version check comes last, once
// its properties are loaded.
std::unique_ptr<TSerializableObject> Serializer::ReadBinary(MemoryStream& in, const TClassInfo& cls,
                                                            TSerializableObject* target, TLoadSerializationInfo& info)
{
    const std::int32_t version = in.ReadValue<std::int32_t>();
    KELVARA_ASSERT(version >= 0 && version <= 3, "Version out of range");
    TSerializationFlags flags;
    if (version == 1) {
        if (ReadBool(in)) flags.Include(sfObscured);
    } else {
        // The binary form has no compact layout: of the flags only sfObscured means anything here.
        if (in.ReadValue<std::int64_t>() & 1) flags.Include(sfObscured);
    }
    // Version 0 passes the range check above but has no reader, so it is refused here, after its
    // flags have been read.
    if (version != 1 && version != 2 && version != 3) RaiseNotImplemented(std::to_string(version));
    info.SaveMode = smBinary;
    info.Version = version;
    // Must come before the signature is read, since ReadString asks info whether the text is
    // obscured.
    info.SetSaveFlags(flags);
    info.LoadClass = &cls;
    KELVARA_ASSERT(ReadString(in, info) == SerializableSignature, "Wrong signature");

    std::unique_ptr<TSerializableObject> created;
    TSerializableObject* result = ReadObject(in, info, target, created);
    result->CheckSupportedVersion();
    return created;
}

// Reads one value by the entry's type, or by its declaration if the entry has none yet. The width
// read must equal the width SaveBinaryProperty wrote, as a mismatch would shift all that follows.
// Simple values go to the owner's property or the entry and return early; the rest deals with
// objects and lists.
void Serializer::LoadBinaryProperty(TSerializableObject& o, TSerializableObjectProperty& p, MemoryStream& in,
                                    TLoadSerializationInfo& info)
{
    TSerializableValueType type = p.ValueType;
    if (type == svtUnknown) {
        KELVARA_ASSERT(p.PropInfo != nullptr, "Property of unknown type");
        type = ValueTypeOfPropInfo(*p.PropInfo);
    }
    PropertyValue value;
    switch (type) {
    case svtString: value = ReadString(in, info); break;
    case svtInteger: value = in.ReadValue<std::int32_t>(); break;
    case svtWord: value = static_cast<std::int32_t>(in.ReadValue<std::uint16_t>()); break;
    case svtBoolean: value = ReadBool(in); break;
    case svtFloat: value = in.ReadValue<double>(); break;
    case svtInt64: value = in.ReadValue<std::int64_t>(); break;
    case svtSerializableObject:
    case svtStringList:
    case svtObjectList: break;
    default: RaiseNotImplemented(p.Name + ": " + std::string(ValueTypeName(type)));
    }
    if (IsSimpleValueType(type)) {
        if (p.PropInfo) SetDeclaredValue(o, *p.PropInfo, value);
        else p.Value = std::move(value);
        return;
    }

    TObject* obj = p.PropInfo ? p.PropInfo->GetObject(o) : nullptr;
    // The byte is 1 when no object was stored; other values mean that one follows.
    if (ReadBool(in)) return LoadNoObject(p, true);
    if (in.Remaining() == 0) return LoadNoObject(p, false);  // the stream ends before the value
    // The look ahead leaves a 1 in place for ReadNested. A 0 is consumed here, so that the next
    // record starts at the right byte.
    if (type == svtSerializableObject && in.Peek(1)[0] == 0) {  // "som" 0
        in.ReadValue<std::uint8_t>();
        return LoadNoObject(p, true);
    }
    info.SetCurrentProperty(&p);
    if (type == svtSerializableObject) {
        auto read = ReadNested(in, obj, info);
        if (!obj) SetEntryObject(p, std::move(read));  // else filled in place
    } else if (type == svtStringList) {
        // An entry takes at least 5 bytes: a length of 4 for an empty string and the byte that
        // says whether an object follows.
        const std::int32_t count = ReadCount(in, 5);
        FillEntryList<TStringList>(p, obj, [&](TStringList& list) {
            // Old entries go first, so a list that already exists ends up with the stored entries
            // alone instead of having them appended.
            list.Clear();
            for (int i = 0; i < count; ++i) {
                std::string text = ReadString(in, info);
                list.Add(std::move(text), ReadNested(in, nullptr, info));
            }
        });
    } else {
        // An absent element is a single 0 byte, hence the minimum of 1; it is still added, as a
        // null, and keeps the positions of the others.
        const std::int32_t count = ReadCount(in, 1);
        FillEntryList<TObjectList>(p, obj, [&](TObjectList& list) {
            list.Clear();
            for (int i = 0; i < count; ++i) list.Add(ReadNested(in, nullptr, info));
        });
    }
    info.SetCurrentProperty(nullptr);
}

}  // namespace kelvara::detail
