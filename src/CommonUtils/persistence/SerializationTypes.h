// The enumerations and sets of the persistence formats. Every enumeration is one byte wide; a set
// has bit i for member i.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace kelvara {

template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members)
    {
        for (E e : members) Include(e);
    }
    static constexpr TSet FromBits(std::uint64_t bits)
    {
        TSet s;
        s.bits_ = static_cast<std::uint8_t>(bits);
        return s;
    }

    constexpr bool Contains(E e) const { return bits_ & Bit(e); }
    constexpr void Include(E e) { bits_ = static_cast<std::uint8_t>(bits_ | Bit(e)); }
    constexpr void Exclude(E e) { bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(e)); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint8_t Bit(E e) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(e)); }
    std::uint8_t bits_ = 0;
};

enum TSerializationMode : std::uint8_t { smBinary, smIni, smXML, smDFM, smRegistry };

enum TSerializationFlag : std::uint8_t { sfObscured, sfCompact, sfCompactValidation };
using TSerializationFlags = TSet<TSerializationFlag>;

enum TPropertySerializationFlag : std::uint8_t { psfObscured, psfCDATA };
using TPropertySerializationFlags = TSet<TPropertySerializationFlag>;

enum TSerializableValueType : std::uint8_t {
    svtUnknown,
    svtString,
    svtInteger,
    svtWord,
    svtBoolean,
    svtFloat,
    svtInt64,
    svtSerializableObject,
    svtStringList,
    svtObjectList,
};

inline constexpr bool IsObjectValueType(TSerializableValueType t)
{
    return t == svtSerializableObject || t == svtStringList || t == svtObjectList;
}
inline constexpr bool IsSimpleValueType(TSerializableValueType t) { return t >= svtString && t <= svtInt64; }

// The identifiers, for messages: "svtString" ...; a number outside the type gives its decimal text.
std::string_view ValueTypeName(TSerializableValueType t);
std::string_view SerializationFlagName(TSerializationFlag f);  // "sfObscured" ...

// The highest serializer version, and the signature every stream carries.
inline constexpr int CurrentSerializerVersion = 3;
inline constexpr std::string_view SerializableSignature = "TSerializableObject-signature";

}  // namespace kelvara
