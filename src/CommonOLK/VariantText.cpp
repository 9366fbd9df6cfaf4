/*
 * Renders variants as text for a log. VariantToText picks a form by type code and passes arrays to
 * VariantArrayToText, which calls it back for each element, so nested arrays are expanded too. A
 * bad element spoils only its own line, while a value that holds no array raises an exception,
 * which VariantToText turns into its "[[...]]" text.
 */
#include "CommonOLK/VariantText.h"

#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

using namespace olk;

namespace {

KELVARA_EXCEPTION(EVariantArrayError, Exception);

const SafeArray& ArrayOf(const Variant& value)
{
    // Covers both a variant that holds something else and one whose array pointer is null.
    auto* array = std::get_if<std::shared_ptr<SafeArray>>(&value.value());
    if (!array || !*array)
        throw EVariantArrayError("Variant is not an array");
    return **array;
}

std::size_t ElementCount(const SafeArray& array)
{
    // No dimensions means no elements; otherwise the product starts at 1, so counts 2 and 3 give
    // 6. A negative count is taken as 0 and empties the whole array.
    std::size_t count = array.Bounds.empty() ? 0 : 1;
    for (const SafeArrayBound& bound : array.Bounds)
        count *= static_cast<std::size_t>(std::max(bound.Count, 0));
    return count;
}

}  // namespace

std::string VariantToText(const Variant& value, bool expandArrays)
{
    const std::uint16_t vt = value.VarType();
    try {
        switch (vt) {
        case VT_EMPTY: return "[empty]";
        case VT_NULL: return "[null";
        case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR: case VT_BOOL:
        case VT_VARIANT: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
        case VT_STRING: case VT_ANY: case VT_USTRING:
            return VarToStr(value);
        case VT_DISPATCH: return "[dispatch]";
        case VT_ERROR: return "[error]";
        case VT_UNKNOWN: return "[unknown]";
        case VT_RECORD: return "[record]";
        case VT_STRARG: return "[strArg]";
        case VT_OBJECT: return "[object]";
        case VT_USTRARG: return "[ustrArg]";
        default: break;
        }
        // Array and by-reference codes are flags combined with an element type, such as VT_ARRAY |
        // VT_I4, so they miss the cases above and need bit tests. With both flags set, the array
        // form wins.
        if (vt & VT_ARRAY)
            return "[array" + VariantArrayToText(value, expandArrays) + "]";
        if (vt & VT_BYREF)
            return "[by ref]";
        return VarToStr(value);
    } catch (const std::exception& e) {
        return Format("[[%d (%x): %s - %s]]", {vt, vt, VarTypeName(vt), std::string(e.what())});
    }
}

std::string VariantArrayToText(const Variant& value, bool expandArrays)
{
    const SafeArray& array = ArrayOf(value);
    const std::size_t count = ElementCount(array);
    if (!expandArrays)
        return Format(" of %d elements", {count});
    std::string text = "\r\n";
    std::vector<int> index(array.Bounds.size());
    for (std::size_t d = 0; d < index.size(); ++d)
        index[d] = array.Bounds[d].LowerBound;
    for (std::size_t n = 0; n < count; ++n) {
        std::string indices;
        for (std::size_t d = 0; d < index.size(); ++d) {
            if (d) indices += ',';
            indices += std::to_string(index[d]);
        }
        std::string element;
        try {
            // The count comes from the bounds, which may promise more elements than are stored.
            if (n >= array.Elements.size())
                throw EVariantArrayError("Bad variant array index");
            element = VariantToText(array.Elements[n], expandArrays);
        } catch (const std::exception& e) {
            element = "Error getting variant item from array: " + std::string(e.what());
        }
        text += Format("  %s: %s\r\n", {indices, element});
        // Next index, the last dimension fastest.
        for (std::size_t d = index.size(); d-- > 0;) {
            // A dimension that passes its end goes back to its lower bound and carries into the
            // one before it. With lower bounds 0 and counts 2 and 3, "0,2" is followed by "1,0".
            if (++index[d] < array.Bounds[d].LowerBound + array.Bounds[d].Count)
                break;
            index[d] = array.Bounds[d].LowerBound;
        }
    }
    return text;
}

}  // namespace kelvara
