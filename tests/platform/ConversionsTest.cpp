/*
 * Runs tables of inputs through the integer parsers, the cut by characters and the prefix match
 * that ignores case. The integer table drives the form that reports failure and the form that
 * takes a default; the throwing form is checked separately for its message.
 */
#include "platform/Conversions.h"
#include "platform/TextCase.h"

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
    // Leading blanks pass but trailing ones do not. Hex digits fill the 32-bit pattern, so
    // $FFFFFFFF is -1, while decimal 2147483648 overflows and is refused. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int literal.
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
        // The default must come back for a refused text, so 99 is a number that no row expects.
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

namespace kelvara {
namespace {

// A cut by characters: whole UTF-8 sequences, and at most four bytes a character whatever the bytes.
TEST(TextCase, LeftCharsCutsWholeCharactersAndBoundsBytes)
{
    struct Case {
        std::string text;
        std::size_t count;
        std::string expected;
    };
    // In the row of C3 and ten 84 bytes, C3 84 is one character and the next 84 is a stray that
    // counts as the second, giving three bytes.
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},
        {"o" + std::string(300, '\xAD'), 3, "o\xAD\xAD"},  // stray continuation bytes are one each
        {"\xC3" + std::string(10, '\x84'), 2, "\xC3\x84\x84"},
        {"ab", 5, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftChars(c.text, c.count), c.expected) << c.text;
    }
}

// A prefix is matched by character: the case forms of a character may differ in length.
TEST(TextCase, AnsiStartsTextMatchesByCharacter)
{
    struct Case {
        std::string prefix, text;
        bool expected;
    };
    // Some literals are split because a hex escape takes in all hex digits that follow, so an E
    // straight after \x9E would become part of it.
    const Case cases[] = {
        {"/clip", "/CLIP=yes", true},
        {"English", "English - United States", true},
        {"English - United States", "English", false},
        {"", "anything", true},
        {"STRA\xE1\xBA\x9E" "E", "stra\xC3\x9F" "e 5", true},  // capital sharp s, 3 bytes; small, 2 bytes
        {"\xC3\x9C" "ber", "\xC3\xBC" "ber den Wolken", true},
        {"\xC3\x9C" "ber", "Uber", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiStartsText(c.prefix, c.text), c.expected) << c.prefix << " / " << c.text;
}

}  // namespace
}  // namespace kelvara
