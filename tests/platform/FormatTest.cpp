/*
 * Pins the text that Format builds from a format string and a braced argument list, the errors it
 * raises, and the way QuoteExcerpt shortens long text. Most tests loop over a table, so a new
 * directive or failure is one more row. Format reads shared settings when it is given none; the
 * separator test changes them and puts them back, because the rows of the first test expect a
 * point for decimals and a comma for thousands.
 */
#include <limits>

#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {
namespace {

TEST(Format, Directives)
{
    struct Case {
        std::string expected;
        std::string actual;
    };
    // The Format calls run while this array is built, so a raise in one row ends the test before
    // the loop compares anything. In "%1:s %0:s %s" the plain %s takes the argument after the last
    // one named: index 0 was named, so it prints argument 1, "b". Hex digits follow the argument's
    // width: -1 as an int gives eight, a negative long long sixteen.
    const Case cases[] = {
        {"Welcome to Kelvara!", Format("Welcome to %s!", {"Kelvara"})},
        {"42 -7 0", Format("%d %d %d", {42, -7, 0})},
        {"0042 -0007", Format("%.4d %.4d", {42, -7})},
        {"   42|42   |", Format("%5d|%-5d|", {42, 42})},
        {"  005", Format("%5.3d", {5})},
        {"FF 00FF 1A2B3C", Format("%x %.4x %X", {255, 255, 0x1A2B3C})},
        {"FFFFFFFF", Format("%x", {-1})},
        {"FFFFFF0000000000", Format("%x", {-(1LL << 40)})},
        {"4294967295", Format("%u", {4294967295U})},
        {"18446744073709551615", Format("%u", {-1LL})},
        {"9223372036854775807 -9223372036854775808",
         Format("%d %d", {std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()})},
        {"b a b", Format("%1:s %0:s %s", {"a", "b"})},
        {"  abc|abc  |ab", Format("%*s|%-*s|%.*s", {5, "abc", 5, "abc", 2, "abc"})},
        {"    x", Format("%*s", {5, "x"})},
        {"x    |", Format("%*s|", {-5, "x"})},
        {"100%", Format("%d%%", {100})},
        {"Grüß", Format("%.4s", {"Grüßen"})},  // characters, not bytes
        {"  ü", Format("%3s", {"ü"})},
        {"3.14 3.1416 -0.50 2", Format("%f %.4f %.2f %.0f", {3.14159, 3.14159, -0.5, 1.5})},
        {"1,234,567.89 -1,000.0 999.00", Format("%n %.1n %n", {1234567.891, -1000.0, 999.0})},
        {"1.50000000000000E+000 1.23E+003 -2.5E-010", Format("%e %.3e %.2e", {1.5, 1234.5, -2.5e-10})},
        {"1.5 0.0001 1E+020 123456 1.5E-006 0", Format("%g %g %g %g %g %g", {1.5, 0.0001, 1e20, 123456.0, 1.5e-6, 0.0})},
        {"NAN INF -INF", Format("%f %g %e", {std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity()})},
        {"00000000000000FF", Format("%p", {255})},
        {"plain", Format("plain", {})},
        {"upper 12 x", Format("upper %D %S", {12, "x"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Format, FloatsUseTheSettingsSeparators)
{
    // A copy, not a reference, or the restore below would assign the settings to themselves.
    // EXPECT_EQ carries on after a mismatch, so the restore is still reached then.
    TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    EXPECT_EQ(Format("%.2f %n %.3e", {1.5, 1234.5, 1.5}), "1,50 1.234,50 1,50E+000");
    FormatSettings() = saved;
    TFormatSettings german;
    german.DecimalSeparator = ',';
    EXPECT_EQ(Format("%.1f", {2.5}, german), "2,5");
    // The same call without settings: neither the local object nor the changes above may show
    // through.
    EXPECT_EQ(Format("%.1f", {2.5}), "2.5");
}

// Format strings come from language files: a wrong one must fail cleanly, never read garbage.
TEST(Format, MismatchesAndMissingArgumentsRaise)
{
    struct Case {
        const char* format;
        // An initializer_list owns nothing. The arrays behind these live as long as the table,
        // which is initialised directly with braces; a Case copied out to outlive it would point
        // at dead arguments.
        std::initializer_list<FormatArg> args;
        const char* message;
    };
    // The message quotes the directive only as far as it was read: a text given as the width stops
    // "%*d" at "%*", and the overlong width stops at "%9999". No conversion is made between kinds,
    // so %f refuses the integer 42.
    const Case cases[] = {
        {"%d", {"text"}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {42}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {42}, "Format '%f' invalid or incompatible with argument"},
        {"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
        {"%s %s", {"one"}, "No argument for format '%s'"},
        {"%5:s", {"one"}, "No argument for format '%5:s'"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"ends with %", {1}, "Format '%' invalid or incompatible with argument"},
        {"%*d", {"x", 1}, "Format '%*' invalid or incompatible with argument"},
        {"%99999999d", {1}, "Format '%9999' invalid or incompatible with argument"},
    };
    for (const Case& c : cases) {
        try {
            Format(c.format, c.args);
            // Without this line a call that returns normally would pass its row unnoticed.
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const EConvertError& e) {
            // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(e.what(), c.message) << c.format;
        }
    }
}

TEST(QuoteExcerpt, CutsLongTextAtACharacterAndNamesItsLength)
{
    const std::string e = "\xC3\xA9";  // one character, two bytes
    // The limit is 200 bytes, and exactly 200 stay uncut. With 199 letters and two é (203 bytes)
    // the limit falls inside the first é, which is kept whole, so 201 bytes stand before the dots.
    // The length named is that of the full text.
    const struct {
        std::string text;
        std::string expected;
    } rows[] = {
        {"", ""},
        {std::string(200, 'a'), std::string(200, 'a')},
        {std::string(201, 'a'), std::string(200, 'a') + "... (201 bytes)"},
        {std::string(199, 'a') + e + e, std::string(199, 'a') + e + "... (203 bytes)"},
        {std::string(300, '\n'), std::string(200, '\n') + "... (300 bytes)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QuoteExcerpt(row.text), row.expected) << row.text.size();
    }
    EXPECT_EQ(QuoteExcerpt("abcdef", 3), "abc... (6 bytes)");
}

}  // namespace
}  // namespace kelvara
