/*
 * Turns value types and serialization flags into text by using the enumeration value as a table
 * index, so both tables must keep the order of their enumerations.
 */
#include "CommonUtils/persistence/SerializationTypes.h"

namespace kelvara {

std::string_view ValueTypeName(TSerializableValueType t)
{
    static constexpr std::string_view names[] = {
        "svtUnknown", "svtString", "svtInteger",           "svtWord",       "svtBoolean",
        "svtFloat",   "svtInt64",  "svtSerializableObject", "svtStringList", "svtObjectList"};
    static constexpr std::string_view numbers[] = {"10", "11", "12", "13", "14", "15"};
    if (t <= svtObjectList) return names[t];
    // The type ends at 9, so this table starts at 10: 12 picks entry 2, "12", and 16 or more gives
    // "?".
    return t < 16 ? numbers[t - 10] : std::string_view("?");
}

std::string_view SerializationFlagName(TSerializationFlag f)
{
    static constexpr std::string_view names[] = {"sfObscured", "sfCompact", "sfCompactValidation"};
    return f <= sfCompactValidation ? names[f] : std::string_view("?");
}

}  // namespace kelvara
