// Reading the maker's versions file: finding the program's line, its fields and its date, and
// when a release counts as newer than the running program.
#include "shell/UpdateCheck.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DateTime.h"

namespace kelvara {
namespace {

// Blanks may lead but not follow, and the whole text has to be used up: an optional sign, digits
// with an optional point, and an optional exponent that has digits. Numbers too large for a
// double, such as 1e400, are refused instead of becoming infinity.
TEST(UpdateCheckTest, DayNumbersAreReadOnlyInTheirDecimalForm)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"45000", 45000},
        {"  45000.25", 45000.25},
        {"-1.5", -1.5},
        {"+2", 2},
        {"4.5e4", 45000},
        {"1.5E-2", 0.015},
        {".5", 0.5},
        {"5.", 5},
        {"1e300", 1e300},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"2026-12-17", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"45000,5", std::nullopt},
        {"45000 ", std::nullopt},
        {"\t45000", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const Case& c : cases) {
        // No readable case has this value, so it shows whether a refused text touched the output.
        double value = -7;
        const bool read = TryReadDayNumber(c.text, value);
        EXPECT_EQ(read, c.value.has_value()) << '"' << c.text << '"';
        // Both are tested so that a wrongly accepted text fails the expectation above without
        // reading an empty optional.
        if (read && c.value) {
            EXPECT_DOUBLE_EQ(value, *c.value) << c.text;
        } else if (!read) {
            EXPECT_EQ(value, -7) << "an unreadable text leaves the value: " << c.text;
        }
    }
}

// The name is all the text before the first comma, compared as a whole, so "Kelvara 2" and a line
// without a comma do not match. The line comes back without its line break.
TEST(UpdateCheckTest, TheProgramsLineIsTheFirstWhoseNameMatchesIgnoringCase)
{
    struct Case {
        const char* name;
        std::string response;
        std::optional<std::string> line;
    };
    // CR LF, LF and a lone CR each end a line. The texts with NUL bytes carry their length, since
    // a bare literal would stop at the first NUL; a NUL beside the name makes it a different name.
    const std::vector<Case> cases = {
        {"upper-case name", "Other,1,,\nKELVARA,45000,,2.0\n", "KELVARA,45000,,2.0"},
        {"malformed earlier lines",
         "Kelvara\n,,,\nKelvara 2,1,2,3\nKelvara;45000\n\x01\xff\xfe,\nKelvara,45001,u,1\nKelvara,45002,u,2\n",
         "Kelvara,45001,u,1"},
        {"CR LF and lone CR", "a,1\r\nb,2\rkelvara,3\r\n", "kelvara,3"},
        {"name only", "Kelvara,", "Kelvara,"},
        {"blanks are part of the name", " Kelvara,1\nKelvara ,2\n", std::nullopt},
        {"no line", "Other,1,,\n", std::nullopt},
        {"empty answer", "", std::nullopt},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0,\xff\xd8\xff\n\0Kelvara,1", 25), std::nullopt},
        {"NUL before the comma", std::string("Kelvara\0,1\n", 11), std::nullopt},
        {"one line of a megabyte", "Kelvara," + std::string(1024 * 1024 - 8, '9'), "Kelvara," + std::string(1024 * 1024 - 8, '9')},
        {"Windows-1252 names", "Kelvara\xe9,1\nkelvara\xc9,2\n", "Kelvara\xc3\xa9,1"},
    };
    for (const Case& c : cases) {
        // The answer's byte E9 is decoded to C3 A9 before the comparison, so the name searched for
        // is given in UTF-8.
        const std::string name = c.name == std::string("Windows-1252 names") ? "KELVARA\xc3\xa9" : "Kelvara";
        EXPECT_EQ(FindProgramLine(c.response, name), c.line) << c.name;
    }
}

// The fields are name, date, address and version, in that order, and a fifth is ignored. An empty
// date is valid and reads as 0, while an unreadable one also leaves 0 but clears dateValid, so the
// flag is what tells them apart.
TEST(UpdateCheckTest, FieldsMissingAtTheEndCountAsEmpty)
{
    struct Case {
        const char* line;
        bool dateValid;
        TDateTime date;
        const char* dateText;
        const char* url;
        const char* version;
    };
    // The date text is kept as written, with its leading blank, so that a message can quote it.
    const std::vector<Case> cases = {
        {"Kelvara,,", true, 0, "", "", "Unknown"},
        {"Kelvara,", true, 0, "", "", "Unknown"},
        {"Kelvara,45000.5", true, 45000.5, "45000.5", "", "Unknown"},
        {"Kelvara,45000.5,https://x/y,2.1", true, 45000.5, "45000.5", "https://x/y", "2.1"},
        {"Kelvara,45000.5,,2.1,extra", true, 45000.5, "45000.5", "", "2.1"},
        {"Kelvara,45000.5,u,", true, 45000.5, "45000.5", "u", "Unknown"},
        {"Kelvara,2026-12-17,u,2.1", false, 0, "2026-12-17", "u", "2.1"},
        {"Kelvara, nan", false, 0, " nan", "", "Unknown"},
    };
    for (const Case& c : cases) {
        const TReleaseInfo release = ParseReleaseLine(c.line);
        EXPECT_EQ(release.dateValid, c.dateValid) << c.line;
        EXPECT_EQ(release.date, c.date) << c.line;
        EXPECT_EQ(release.dateText, c.dateText) << c.line;
        EXPECT_EQ(release.url, c.url) << c.line;
        EXPECT_EQ(release.version, c.version) << c.line;
    }
}

// A release dated exactly one second after the build is still not newer; the next step tried, 10
// milliseconds more, is.
TEST(UpdateCheckTest, AReleaseIsNewerOnlyWhenMoreThanASecondLater)
{
    const TDateTime built = EncodeDateTime(2026, 12, 1, 9, 30, 0, 0);
    // A TDateTime counts days, so a second is 1/86400. Near day 46000 a double still resolves
    // about a microsecond, far finer than the 10 milliseconds that decide here.
    const TDateTime second = 1.0 / 86400;
    const TDateTime millisecond = second / 1000;
    // Zero is what an empty date field reads as, so a line without a date never offers an update.
    EXPECT_FALSE(IsNewerRelease(0, built));
    EXPECT_FALSE(IsNewerRelease(built - 1, built));
    EXPECT_FALSE(IsNewerRelease(built, built));
    EXPECT_FALSE(IsNewerRelease(built + 500 * millisecond, built));
    EXPECT_FALSE(IsNewerRelease(built + second, built));
    EXPECT_TRUE(IsNewerRelease(built + second + 10 * millisecond, built));
    EXPECT_TRUE(IsNewerRelease(built + 1, built));
    EXPECT_TRUE(IsNewerRelease(1e300, built));
}

}  // namespace
}  // namespace kelvara
