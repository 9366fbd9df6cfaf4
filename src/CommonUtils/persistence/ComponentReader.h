// The reader of the platform's binary component stream (signature "TPF0"), as far as the documents
// of older versions use it: components with their class and name, defined properties, and the
// typed values inside them (integers, Booleans, dates, texts, lists of nested components).
//
// The stream is outside input. Every length is checked against what remains before anything is
// read or allocated, the end of the input is never read past, and a value of another kind than the
// one asked for fails; the reader never creates objects itself, so what a stream may create is up
// to the caller (which allows only the classes it knows). Failures raise EReadError, whose message
// says in words what is wrong; the byte offset travels beside it for the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace kelvara {

class EReadError : public Exception {
public:
    EReadError(std::string message, std::size_t offset) : Exception(std::move(message)), offset_(offset) {}
    const char* ClassName() const override { return "EReadError"; }
    // Where in the stream the fault was found.
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

class TComponentReader {
public:
    // The value kinds of the stream, by their stored numbers.
    enum TValueType : std::uint8_t {
        vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
        vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString,
        vaInt64, vaUTF8String,
    };

    struct TComponentHeader {
        std::string ClassName;
        std::string Name;
    };

    // Answers true when it has read the value of the named property, false for a name it does not know.
    using PropertyReader = std::function<bool(const std::string& name)>;

    explicit TComponentReader(std::string_view bytes) : data_(bytes) {}

    // Whether bytes start like a component stream: "TPF" in any case (the documents' test).
    static bool IsComponentStream(std::string_view bytes);

    // The signature "TPF0".
    void ReadSignature();
    // A component's prefix (filer flags, child position), class name and component name.
    TComponentHeader ReadComponentHeader();
    // The component's property list up to its end marker, each name handed to readProperty; then
    // its list of children, which must be empty (documents hold no child components). A property
    // that readProperty does not know fails.
    void ReadComponentBody(const TComponentHeader& header, const PropertyReader& readProperty);

    TValueType NextValue() const;
    bool EndOfList() const { return NextValue() == vaNull; }
    void ReadListBegin();
    void ReadListEnd();
    std::int32_t ReadInteger();
    bool ReadBoolean();
    double ReadDate();
    // Texts stored as 8-bit strings are UTF-8 when they decode as such, else Windows-1252; wide
    // texts are UTF-16; all come back as UTF-8.
    std::string ReadString();

    std::size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    static std::string_view ValueTypeName(unsigned valueType);

private:
    [[noreturn]] void Fail(std::string message) const;
    [[noreturn]] void FailKind(std::string_view expected) const;
    void Need(std::size_t n) const;
    std::string_view Take(std::size_t n);
    std::uint8_t ReadByte();
    TValueType ReadValueType();
    std::uint32_t ReadLength();
    std::string ReadShortString();
    template <class T>
    T ReadLittleEndian();

    std::string_view data_;
    std::size_t pos_ = 0;
};

}  // namespace kelvara
