#include "platform/Conversions.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace kelvara {
namespace {

TEST(Conversions, StrToIntForms)
{
    struct Row {
        const char* text;
        bool ok;
        int value;
    };
    for (const Row& row : {Row{"42", true, 42}, Row{"  42", true, 42}, Row{"42 ", false, 0}, Row{"-7", true, -7},
                           Row{"+7", true, 7}, Row{"$1F", true, 31}, Row{"0x1f", true, 31}, Row{"x10", true, 16},
                           Row{"-$10", true, -16}, Row{"$FFFFFFFF", true, -1}, Row{"2147483647", true, 2147483647},
                           Row{"-2147483648", true, -2147483647 - 1}, Row{"2147483648", false, 0},
                           Row{"0x", false, 0}, Row{"", false, 0}, Row{"abc", false, 0}, Row{"--1", false, 0},
                           Row{"$", false, 0}}) {
        int value = 0;
        EXPECT_EQ(TryStrToInt(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
        EXPECT_EQ(StrToIntDef(row.text, 99), row.ok ? row.value : 99) << row.text;
    }
    try {
        StrToInt("4x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'4x' is not a valid integer value");
    }
}

}  // namespace
}  // namespace kelvara
