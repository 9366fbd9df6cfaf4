/*
 * Decodes a binary component stream held in memory, moving one position, pos_, forward through
 * data_. The caller reads the signature, then a component header, then the body, where a callback
 * reads the value of each named property with the typed readers. Most typed readers look at the
 * kind byte before stepping over it, so a mismatch is reported at the value itself. Bytes are
 * taken through a bounds check, and failures are raised as EReadError with the current position.
 */
#include "CommonUtils/persistence/ComponentReader.h"

#include <cmath>
#include <cstring>

#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

constexpr std::string_view Signature = "TPF0";
// A prefix byte F0..FF carries filer flags in its low half; this one says a child position follows.
constexpr std::uint8_t ffChildPos = 0x02;

}  // namespace

bool TComponentReader::IsComponentStream(std::string_view bytes)
{
    // Looser than ReadSignature: "tpf1" is recognised here by its first three letters, yet refused
    // there.
    return bytes.size() >= 3 && AnsiUpperCase(bytes.substr(0, 3)) == "TPF";
}

std::string_view TComponentReader::ValueTypeName(unsigned valueType)
{
    // Indexed by the kind byte, so the order is fixed: 6 gives "vaString", and 21 or more is
    // unknown.
    static constexpr std::string_view names[] = {
        "vaNull",   "vaList",     "vaInt8",   "vaInt16",  "vaInt32",      "vaExtended", "vaString",
        "vaIdent",  "vaFalse",    "vaTrue",   "vaBinary", "vaSet",        "vaLString",  "vaNil",
        "vaCollection", "vaSingle", "vaCurrency", "vaDate", "vaWString", "vaInt64",    "vaUTF8String",
    };
    return valueType < std::size(names) ? names[valueType] : std::string_view("an unknown kind");
}

void TComponentReader::Fail(std::string message) const { throw EReadError(std::move(message), pos_); }

void TComponentReader::FailKind(std::string_view expected) const
{
    Fail(Format("Invalid property value: %s expected, found a value of kind %s",
                {expected, ValueTypeName(static_cast<unsigned char>(data_[pos_]))}));
}

void TComponentReader::Need(std::size_t n) const
{
    // Subtracting from the size, instead of adding n to pos_, cannot overflow for a huge n, as
    // pos_ never passes the end.
    if (n > data_.size() - pos_) Fail("The data ends before the document is complete");
}

std::string_view TComponentReader::Take(std::size_t n)
{
    Need(n);
    const std::string_view bytes = data_.substr(pos_, n);
    pos_ += n;
    return bytes;
}

std::uint8_t TComponentReader::ReadByte() { return static_cast<std::uint8_t>(Take(1)[0]); }

template <class T>
T TComponentReader::ReadLittleEndian()
{
    const std::string_view b = Take(sizeof(T));
    std::uint64_t bits = 0;
    // Built by shifts, so the host's byte order plays no part: the bytes 34 12 give 0x1234.
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t{static_cast<unsigned char>(b[i])} << (8 * i);
    if constexpr (sizeof(T) == 8) return __builtin_bit_cast(T, bits);
    else if constexpr (sizeof(T) == 4) return __builtin_bit_cast(T, static_cast<std::uint32_t>(bits));
    else if constexpr (sizeof(T) == 2) return __builtin_bit_cast(T, static_cast<std::uint16_t>(bits));
    else return __builtin_bit_cast(T, static_cast<std::uint8_t>(bits));
}

TComponentReader::TValueType TComponentReader::NextValue() const
{
    Need(1);
    return static_cast<TValueType>(static_cast<unsigned char>(data_[pos_]));
}

TComponentReader::TValueType TComponentReader::ReadValueType()
{
    return static_cast<TValueType>(ReadByte());
}

std::uint32_t TComponentReader::ReadLength()
{
    const auto length = ReadLittleEndian<std::uint32_t>();
    // The length comes from the data and could claim up to 4 GB.
    Need(length);  // checked before anything of that size is allocated
    return length;
}

std::string TComponentReader::ReadShortString()
{
    const std::uint8_t length = ReadByte();
    return std::string(Take(length));
}

void TComponentReader::ReadSignature()
{
    if (data_.size() < Signature.size() || data_.substr(0, Signature.size()) != Signature)
        Fail("Invalid stream format: the signature \"TPF0\" is missing");
    pos_ = Signature.size();
}

TComponentReader::TComponentHeader TComponentReader::ReadComponentHeader()
{
    // The prefix is optional and shares its place with the class name's length byte: F2 is a
    // prefix with a child position, 07 starts a seven-byte name.
    if ((NextValue() & 0xF0) == 0xF0) {
        const std::uint8_t flags = ReadByte() & 0x0F;
        if (flags & ffChildPos) ReadInteger();  // the position among the parent's children: no meaning here
    }
    TComponentHeader header;
    header.ClassName = ReadShortString();
    if (header.ClassName.empty()) Fail("Invalid stream format: a component without a class name");
    header.Name = ReadShortString();
    return header;
}

void TComponentReader::ReadComponentBody(const TComponentHeader& header, const PropertyReader& readProperty)
{
    while (!EndOfList()) {
        const std::size_t at = pos_;
        const std::string name = ReadShortString();
        // The callback must consume exactly the property's value, since the next name is read from
        // wherever it stops.
        if (!readProperty(name)) {
            // Steps back so that the error points to the property's name, not past it.
            pos_ = at;
            Fail(Format("Property %s does not exist in a component of class %s", {name, header.ClassName}));
        }
    }
    // Two lists follow each other, properties and then children, each with its own end mark. The
    // second must be empty.
    ReadListEnd();
    if (!EndOfList()) Fail(Format("A component of class %s holds child components", {header.ClassName}));
    ReadListEnd();
}

void TComponentReader::ReadListBegin()
{
    if (NextValue() != vaList) FailKind("a list");
    ++pos_;
}

void TComponentReader::ReadListEnd()
{
    if (NextValue() != vaNull) FailKind("the end of a list");
    ++pos_;
}

std::int32_t TComponentReader::ReadInteger()
{
    switch (NextValue()) {
    // Read as signed, so the byte FF gives -1. A 64-bit value is refused even when it would fit.
    case vaInt8: ++pos_; return ReadLittleEndian<std::int8_t>();
    case vaInt16: ++pos_; return ReadLittleEndian<std::int16_t>();
    case vaInt32: ++pos_; return ReadLittleEndian<std::int32_t>();
    default: FailKind("an integer");
    }
}

bool TComponentReader::ReadBoolean()
{
    switch (NextValue()) {
    case vaFalse: ++pos_; return false;
    case vaTrue: ++pos_; return true;
    default: FailKind("a Boolean");
    }
}

double TComponentReader::ReadDate()
{
    if (NextValue() != vaDate) FailKind("a date");
    ++pos_;
    const std::size_t at = pos_;
    const double value = ReadLittleEndian<double>();
    // Not a number or infinite: no date, and nothing later code could compute with.
    if (!std::isfinite(value)) {
        // Back to the first byte of the number, so the error names where the bad value starts.
        pos_ = at;
        Fail("Invalid property value: a date that is not a number");
    }
    return value;
}

std::string TComponentReader::ReadString()
{
    switch (ReadValueType()) {
    // The length takes one byte here, so at most 255 bytes follow; vaLString has a four-byte
    // length.
    case vaString: return platform::AnsiTextToUtf8(Take(ReadByte()));
    case vaLString: return platform::AnsiTextToUtf8(Take(ReadLength()));
    case vaUTF8String: {
        const std::string_view bytes = Take(ReadLength());
        return platform::TEncoding::UTF8().GetString(bytes);
    }
    case vaWString: {
        const auto count = ReadLittleEndian<std::uint32_t>();
        // The count is in two-byte units. Dividing what is left avoids doubling an unchecked
        // count: with 10 bytes left, 5 units pass and 6 fail.
        if (count > (data_.size() - pos_) / 2) Fail("The data ends before the document is complete");
        return platform::TEncoding::Unicode().GetString(Take(std::size_t{count} * 2));
    }
    default:
        // The kind byte was already consumed, and FailKind reads it at pos_ to name the kind
        // found.
        --pos_;
        FailKind("a text");
    }
}

}  // namespace kelvara
