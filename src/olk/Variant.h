// The automation variant the add-in's host hands over: a type code with the VT values of the
// Outlook object model (plus the run-time library's own string codes) and its value. Arrays are
// safe-array shaped: any number of dimensions with lower bounds, the last dimension varying
// fastest. Dispatch and unknown values are opaque here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kelvara::olk {

enum VARENUM : std::uint16_t {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
    VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
    VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_INT = 22, VT_UINT = 23, VT_RECORD = 36,
    // The run-time library's own codes.
    VT_STRARG = 0x48, VT_OBJECT = 0x49, VT_USTRARG = 0x4A, VT_STRING = 0x100, VT_ANY = 0x101, VT_USTRING = 0x102,
    VT_TYPEMASK = 0x0FFF, VT_ARRAY = 0x2000, VT_BYREF = 0x4000,
};

class Variant;

struct SafeArrayBound {
    int LowerBound = 0;
    int Count = 0;
};

struct SafeArray {
    std::vector<SafeArrayBound> Bounds;
    std::vector<Variant> Elements;  // row-major: the last dimension varies fastest
};

class Variant {
public:
    // Integers (also currency in units of 1/10000, Boolean as 0/-1), floating point (also dates),
    // text, an array, or an opaque object pointer.
    using Value = std::variant<std::monostate, std::int64_t, double, std::string, std::shared_ptr<SafeArray>, const void*>;

    Variant() = default;
    Variant(std::uint16_t vt, Value value) : vt_(vt), value_(std::move(value)) {}
    static Variant Null() { return Variant(VT_NULL, {}); }
    static Variant FromInt(std::int32_t v) { return Variant(VT_I4, std::int64_t{v}); }
    static Variant FromDouble(double v) { return Variant(VT_R8, v); }
    static Variant FromBool(bool v) { return Variant(VT_BOOL, std::int64_t{v ? -1 : 0}); }
    static Variant FromString(std::string v) { return Variant(VT_BSTR, std::move(v)); }
    static Variant FromDate(double v) { return Variant(VT_DATE, v); }
    // An array of element type vt; elements are given row-major.
    static Variant Array(std::uint16_t vt, std::vector<SafeArrayBound> bounds, std::vector<Variant> elements);

    std::uint16_t VarType() const { return vt_; }
    const Value& value() const { return value_; }

private:
    std::uint16_t vt_ = VT_EMPTY;
    Value value_;
};

// The type code's name ("VT_I4", "VT_ARRAY | VT_UI1", ...).
std::string VarTypeName(std::uint16_t vt);
// The value as text in the user's format (numbers through the format settings, dates as date and
// time, Booleans "True"/"False"). Raises EVariantError for a value that has no text.
std::string VarToStr(const Variant& value);

}  // namespace kelvara::olk
