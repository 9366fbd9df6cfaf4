/*
 * Checks the texts that variants turn into: a table pairs values of many types with their expected
 * text, and a second test covers arrays. VariantToText puts an array's text into brackets, while
 * VariantArrayToText gives only the part after the word "array". In both, the flag chooses between
 * a bare element count and a listing with one line per element.
 */
#include "CommonOLK/VariantText.h"

#include "platform/DateTime.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using namespace olk;

TEST(VariantText, TypesAndTheirTexts)
{
    // Gives the pointer rows a non-null address; none of their expected texts depends on the
    // number stored here.
    static const int object = 0;
    struct Row {
        Variant value;
        const char* text;
    };
    // A currency is an integer scaled by 10,000, so 123450 reads 12.345. A date at midnight loses
    // its time part. A value that cannot be converted gives a diagnostic in double brackets, with
    // the type number in decimal and hex, as in 14 (E), instead of an exception.
    const Row rows[] = {
        {Variant(), "[empty]"},
        {Variant::Null(), "[null"},
        {Variant::FromInt(-42), "-42"},
        {Variant::FromDouble(2.5), "2.5"},
        {Variant::FromBool(true), "True"},
        {Variant::FromString("text"), "text"},
        {Variant(VT_CY, std::int64_t{123450}), "12.345"},
        {Variant::FromDate(EncodeDateTime(2015, 11, 3, 10, 20, 30, 0)), "03/11/2015 10:20:30"},
        {Variant::FromDate(EncodeDate(2015, 11, 3)), "03/11/2015"},
        {Variant(VT_UI1, std::int64_t{255}), "255"},
        {Variant(VT_DISPATCH, &object), "[dispatch]"},
        {Variant(VT_ERROR, std::int64_t{0}), "[error]"},
        {Variant(VT_UNKNOWN, &object), "[unknown]"},
        {Variant(VT_RECORD, {}), "[record]"},
        {Variant(VT_STRARG, {}), "[strArg]"},
        {Variant(VT_OBJECT, &object), "[object]"},
        {Variant(VT_USTRARG, {}), "[ustrArg]"},
        {Variant(VT_BYREF | VT_I4, &object), "[by ref]"},
        {Variant(VT_INT, std::int64_t{7}), "7"},
        {Variant::FromDate(NAN), "[[7 (7): VT_DATE - Invalid date-time value]]"},
        {Variant(VT_DECIMAL, &object), "[[14 (E): VT_DECIMAL - Could not convert variant of type (VT_DECIMAL) into "
                                       "type (String)]]"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VariantToText(row.value, false), row.text) << VarTypeName(row.value.VarType());
}

TEST(VariantText, Arrays)
{
    Variant bytes = Variant::Array(VT_UI1, {{0, 3}}, {Variant(VT_UI1, std::int64_t{1}), Variant(VT_UI1, std::int64_t{2}),
                                                      Variant(VT_UI1, std::int64_t{3})});
    EXPECT_EQ(VariantToText(bytes, false), "[array of 3 elements]");
    EXPECT_EQ(VariantToText(bytes, true), "[array\r\n  0: 1\r\n  1: 2\r\n  2: 3\r\n]");

    // Each bound is a lower index and a count, so the indexes run 1 to 2 and 0 to 1. The last
    // index runs fastest through the flat list, which puts "b" at 1,1 and the empty value at 2,0.
    Variant grid = Variant::Array(VT_VARIANT, {{1, 2}, {0, 2}},
                                  {Variant::FromInt(1), Variant::FromString("b"), Variant(), Variant::Null()});
    EXPECT_EQ(VariantArrayToText(grid, false), " of 4 elements");
    EXPECT_EQ(VariantArrayToText(grid, true), "\r\n  1,0: 1\r\n  1,1: b\r\n  2,0: [empty]\r\n  2,1: [null\r\n");

    // Two elements are declared but one is supplied: the listing shows the error in the place of
    // element 1 and still finishes.
    Variant shortArray = Variant::Array(VT_VARIANT, {{0, 2}}, {Variant::FromInt(1)});
    EXPECT_EQ(VariantArrayToText(shortArray, true),
              "\r\n  0: 1\r\n  1: Error getting variant item from array: Bad variant array index\r\n");
    EXPECT_EQ(VarIfThen(false, Variant::FromInt(1), Variant::FromInt(2)).VarType(), VT_I4);
}

}  // namespace
}  // namespace kelvara
