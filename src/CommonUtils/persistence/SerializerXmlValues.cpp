// What the ordinary and the compact XML layouts share: the text forms of named values and the
// reading of simple values.
#include "CommonUtils/persistence/Obscuring.h"
#include "CommonUtils/persistence/PersistenceText.h"
#include "CommonUtils/persistence/SerializerXml_p.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"

namespace kelvara::detail {

// ---- text forms of named values

std::string Named(const TSerializationInfo& info, std::string text)
{
    return info.Version >= 2 && info.Obscured() ? ObscureString(text) : text;
}

std::string ValueText(const TSerializationInfo& info, const TSerializableObjectProperty& p, std::string text)
{
    if (info.Version < 2) return text;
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

// A number text of a document-obscured version-1 stream may itself be obscured. A text that is
// neither is reported as it is stored, not as the bytes un-obscuring makes of it.
template <class Parse>
auto ReadNumber(const TSerializationInfo& info, std::string stored, Parse parse)
{
    const std::string text = ReadNamed(info, std::move(stored));
    if (info.Version == 1 && info.Obscured()) {
        try {
            return parse(text);
        } catch (const EConvertError&) {
            try {
                return parse(UnobscureString(text));
            } catch (const EConvertError&) {
            }
            throw;
        }
    }
    return parse(text);
}

}  // namespace

bool ReadBoolean(const TSerializationInfo& info, std::string stored)
{
    const std::string text = ReadNamed(info, std::move(stored));
    bool value = false;
    if (TryPersistTextToBool(text, value) || TryPersistTextToBool(UnobscureString(text), value)) return value;
    return PersistTextToBool(text);  // raises, naming the text as stored
}

std::int32_t ReadInteger(const TSerializationInfo& info, std::string stored)
{
    return ReadNumber(info, std::move(stored), PersistTextToInt);
}

std::string DynamicText(const PropertyValue& value, TSerializableValueType type)
{
    switch (type) {
    case svtInteger: return std::to_string(value.AsInteger());
    case svtWord: return std::to_string(static_cast<std::uint16_t>(value.AsInt64()));
    case svtBoolean: return BoolToPersistText(value.AsBoolean());
    case svtFloat: return FloatToPersistText(value.AsDouble());
    case svtInt64: return std::to_string(value.AsInt64());
    default: return value.AsString();
    }
}

// Whether a property's name can stand as an element name that reads back as itself (the reader
// takes digits, "+" and "/" in names; see XmlDocument). Where it cannot, versions 1 and 2 write
// the names the reader also takes: "PropValue" for the value, "Elements" for a list's container.
bool IsElementName(std::string_view name)
{
    auto nameByte = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
               c >= 0x80;
    };
    if (name.empty() || !nameByte(static_cast<unsigned char>(name.front())) || name.back() == '/') return false;
    // The document's name mapping uses bytes 0x80 to 0x8B where UTF-8 has no continuation byte: a name
    // that is not UTF-8 could read back as another name.
    if (!platform::IsValidUtf8(name)) return false;
    for (const char c : name.substr(1))
        if (!nameByte(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != ':' && c != '/') return false;
    return true;
}

void ApplySimpleValue(TSerializableObject& o, TSerializableObjectProperty& p, PropertyValue value,
                      const TSerializationInfo& info)
{
    if (!p.PropInfo) {
        p.Value = std::move(value);
        return;
    }
    const TPropInfo& prop = *p.PropInfo;
    if (info.Version == 1 && info.Obscured() && std::holds_alternative<std::string>(value.storage()) &&
        ((prop.Kind == TTypeKind::tkEnumeration && !prop.IsValidEnumText(value.AsString())) ||
         (prop.Kind == TTypeKind::tkSet && !prop.IsValidSetText(value.AsString()))))
        value = UnobscureString(value.AsString());
    Serializer::SetDeclaredValue(o, prop, std::move(value));
}

TSerializableValueType LoadedValueType(const TSerializableObjectProperty& p)
{
    if (p.ValueType != svtUnknown) return p.ValueType;
    KELVARA_ASSERT(p.PropInfo != nullptr, "Property of unknown type");
    return ValueTypeOfPropInfo(*p.PropInfo);
}

PropertyValue ReadSimple(TSerializableValueType type, std::string stored, const TSerializationInfo& info)
{
    switch (type) {
    case svtString: return ReadNamed(info, std::move(stored));
    case svtInteger: return ReadNumber(info, std::move(stored), PersistTextToInt);
    case svtWord: {
        const std::int32_t v = ReadNumber(info, std::move(stored), PersistTextToInt);
        KELVARA_ASSERT(v >= 0 && v <= 65535, "Word value out of range");
        return v;
    }
    case svtBoolean: return ReadBoolean(info, std::move(stored));
    case svtFloat: return ReadNumber(info, std::move(stored), PersistTextToFloat);
    case svtInt64: return ReadNumber(info, std::move(stored), PersistTextToInt64);
    default: RaiseNotImplemented();
    }
}

}  // namespace kelvara::detail
