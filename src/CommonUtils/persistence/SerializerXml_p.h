// What the XML layouts share (SerializerXmlValues.cpp): value texts, element names (flat XML too) and the
// reading of simple values. Not part of the interface.
#pragma once

#include "CommonUtils/persistence/Serializer_p.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara::detail {

// Bookkeeping texts ("ClassName", "PropCount", ...): obscured with the document in versions 2 and 3.
std::string Named(const TSerializationInfo& info, std::string text);
// A property's own value text: also the property-obscured form under psfObscured.
std::string ValueText(const TSerializationInfo& info, const TSerializableObjectProperty& p, std::string text);
std::string ReadNamed(const TSerializationInfo& info, std::string stored);
// Numbers and booleans of a document-obscured version-1 stream may themselves be obscured.
std::int32_t ReadInteger(const TSerializationInfo& info, std::string stored);
bool ReadBoolean(const TSerializationInfo& info, std::string stored);
// The text of a dynamic entry's simple value.
std::string DynamicText(const PropertyValue& value, TSerializableValueType type);
// Whether a name can stand as an element name that reads back as itself (the reader takes digits,
// "+" and "/" in names; see XmlDocument).
bool IsElementName(std::string_view name);
// The type a property is read as: its entry's, or the declared property's where the entry has none.
TSerializableValueType LoadedValueType(const TSerializableObjectProperty& p);
// A stored text read as a simple value type.
PropertyValue ReadSimple(TSerializableValueType type, std::string stored, const TSerializationInfo& info);
// A simple value read for an entry: into the declared property, or the dynamic entry's value.
void ApplySimpleValue(TSerializableObject& o, TSerializableObjectProperty& p, PropertyValue value,
                      const TSerializationInfo& info);

}  // namespace kelvara::detail
