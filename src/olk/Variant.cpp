/*
 * Turns a variant into text in the user's format, and its type code into a name that error
 * messages can show. VarToStr first picks a rule by base type where the stored number alone would
 * mislead (Booleans, currency, dates), then falls back on whichever C++ alternative the value
 * holds. Apart from empty and null, a value holding neither number nor text ends in EVariantError,
 * worded with VarTypeName. The decimal separator is read from the shared FormatSettings() while
 * converting, so a changed setting shows at the next call.
 */
#include "olk/Variant.h"

#include <charconv>
#include <cmath>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace kelvara::olk {

namespace {

KELVARA_EXCEPTION(EVariantError, Exception);

// The mask strips VT_ARRAY and VT_BYREF, so 0x2011 is looked up as 0x11, VT_UI1. An unlisted code
// gets a fixed name rather than an error, because VarToStr calls this while building an error
// message.
const char* BaseTypeName(std::uint16_t vt)
{
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY: return "VT_EMPTY";
    case VT_NULL: return "VT_NULL";
    case VT_I2: return "VT_I2";
    case VT_I4: return "VT_I4";
    case VT_R4: return "VT_R4";
    case VT_R8: return "VT_R8";
    case VT_CY: return "VT_CY";
    case VT_DATE: return "VT_DATE";
    case VT_BSTR: return "VT_BSTR";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_ERROR: return "VT_ERROR";
    case VT_BOOL: return "VT_BOOL";
    case VT_VARIANT: return "VT_VARIANT";
    case VT_UNKNOWN: return "VT_UNKNOWN";
    case VT_DECIMAL: return "VT_DECIMAL";
    case VT_I1: return "VT_I1";
    case VT_UI1: return "VT_UI1";
    case VT_UI2: return "VT_UI2";
    case VT_UI4: return "VT_UI4";
    case VT_I8: return "VT_I8";
    case VT_UI8: return "VT_UI8";
    case VT_INT: return "VT_INT";
    case VT_UINT: return "VT_UINT";
    case VT_RECORD: return "VT_RECORD";
    case VT_STRARG: return "VT_STRARG";
    case VT_OBJECT: return "VT_OBJECT";
    case VT_USTRARG: return "VT_USTRARG";
    case VT_STRING: return "VT_STRING";
    case VT_ANY: return "VT_ANY";
    case VT_USTRING: return "VT_USTRING";
    default: return "VT_UNKNOWN_TYPE";
    }
}

std::string FloatText(double v)
{
    // Without this check to_chars would succeed and return "inf" or "nan" as if it were a number.
    if (!std::isfinite(v))
        throw EVariantError("Invalid floating point value");
    char buffer[32];
    // Gives the shortest digits that read back as the same double, which fit the buffer, and uses
    // a point whatever the locale; hence the swap below.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, end);
    for (char& c : text)
        if (c == '.')
            c = FormatSettings().DecimalSeparator;
    return text;
}

}  // namespace

Variant Variant::Array(std::uint16_t vt, std::vector<SafeArrayBound> bounds, std::vector<Variant> elements)
{
    auto array = std::make_shared<SafeArray>();
    array->Bounds = std::move(bounds);
    array->Elements = std::move(elements);
    // vt is the element type alone: VT_UI1 (0x11) is stored as 0x2011. Copies of the variant share
    // this one array.
    return Variant(static_cast<std::uint16_t>(vt | VT_ARRAY), std::move(array));
}

std::string VarTypeName(std::uint16_t vt)
{
    std::string name = BaseTypeName(vt);
    // VT_ARRAY goes on before VT_BYREF, so 0x6011 reads "VT_BYREF | VT_ARRAY | VT_UI1".
    if (vt & VT_ARRAY)
        name = "VT_ARRAY | " + name;
    if (vt & VT_BYREF)
        name = "VT_BYREF | " + name;
    return name;
}

std::string VarToStr(const Variant& v)
{
    const Variant::Value& value = v.value();
    switch (v.VarType() & VT_TYPEMASK) {
    case VT_EMPTY:
    case VT_NULL: return "";
    case VT_BOOL:
        if (auto* i = std::get_if<std::int64_t>(&value))
            return *i ? "True" : "False";
        break;
    case VT_CY:
        // Currency counts ten-thousandths: 12345 becomes 1.2345.
        if (auto* i = std::get_if<std::int64_t>(&value))
            return FloatText(static_cast<double>(*i) / 10000);
        break;
    case VT_DATE:
        if (auto* d = std::get_if<double>(&value)) {
            if (!std::isfinite(*d))
                throw EVariantError("Invalid date-time value");
            // A date at exactly midnight, after rounding to the millisecond, is shown without a
            // time.
            return FormatDateTime(TimeOf(*d) == 0 ? "ddddd" : "ddddd tt", *d);
        }
        break;
    default: break;
    }
    if (auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value))
        return FloatText(*d);
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    throw EVariantError("Could not convert variant of type (" + VarTypeName(v.VarType()) + ") into type (String)");
}

}  // namespace kelvara::olk
