// The zone-table generator run as the build runs it, on small tz sources: the forms the tables
// have no kind for are turned into exact ones, and what they cannot hold stops the build with the
// file, the line and the reason, leaving no tables behind.
#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

class Tzdbgen : public test::TempEnvironmentTest {
protected:
    // Runs the generator on one source file holding `text` after a zone that uses the rules "R" (so
    // that text begins on line 2), followed by the Etc zones that the "GMT+n" aliases name.
    test::ProgramRun Generate(const std::string& text, const std::string& release = "2025b")
    {
        std::string etc;
        for (int h = 1; h <= 14; ++h) {
            if (h <= 12) etc += "Zone Etc/GMT+" + std::to_string(h) + " -" + std::to_string(h) + " - X\n";
            etc += "Zone Etc/GMT-" + std::to_string(h) + " " + std::to_string(h) + " - X\n";
        }
        const fs::path source = root().writeFile("source.zi", "Zone Test/Zone 1:00 R CE%sT\n" + text + etc);
        const fs::path windows = root().writeFile("windows-zones.txt", "Test Standard Time\tTest/Zone\n");
        return test::RunProgram({KELVARA_TZDBGEN, output().string(), release, windows.string(), source.string()},
                                root().path());
    }

    fs::path output() { return root() / "TZDBTables.cpp"; }
};

TEST_F(Tzdbgen, WeekdaysOnOrBeforeADayBecomeDaysTheTablesHold)
{
    const auto run = Generate(
        "Rule R 2016 max - Oct Sat<=30 1:00 0 -\n"    // Saturday from the 24th to the 30th
        "Rule R 2005 2007 - Apr Fri<=1 2:00 1:00 S\n"  // 1 April 2005, 31 March 2006, 30 March 2007
        "Rule R 2026 max - Mar lastSun 2:00 1:00 S\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string tables = test::ReadFile(output());
    EXPECT_NE(tables.find("tz release 2025b"), std::string::npos);
    EXPECT_NE(tables.find("Release{\"2025b\"}"), std::string::npos);
    EXPECT_NE(tables.find("{.FDayType = TDayType::tdNthOfMonth, .FNthDayOfWeek = 6, .FDayIndex = 24}"), std::string::npos);
    for (const char* day : {"1", "31", "30"}) {
        EXPECT_NE(tables.find("{.FDayType = TDayType::dtFixed, .FFixedDay = " + std::string(day) + ", .FDayIndex = 0}"),
                  std::string::npos)
            << day;
    }
    // One year-bound rule per year, each in its own month.
    EXPECT_NE(tables.find("{2005, 2005, "), std::string::npos);
    EXPECT_NE(tables.find("{2006, 2006, "), std::string::npos);
    EXPECT_NE(tables.find("{2007, 2007, "), std::string::npos);
    EXPECT_NE(tables.find("    {4, &kRelativeDays[1], 7200"), std::string::npos);  // April the 1st
    EXPECT_NE(tables.find("    {3, &kRelativeDays[2], 7200"), std::string::npos);  // March the 31st
}

TEST_F(Tzdbgen, AZoneUntilOnOrBeforeADayIsThatDay)
{
    const auto run = Generate("Rule R 2000 max - Mar lastSun 2:00 1:00 S\n"
                              "Zone Test/Other 2:00 - X 2012 Apr Fri<=1 2:00\n"  // 30 March 2012
                              "\t\t3:00 - Y\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(test::ReadFile(output()).find("{7200, nullptr, \"X\", 2012, 3, &kRelativeDays[1], 7200"), std::string::npos);
}

TEST_F(Tzdbgen, WhatTheTablesCannotHoldStopsTheBuild)
{
    // Line 2 holds rules for the test zone; each case is line 3.
    const struct {
        std::string source;
        std::string message;
    } cases[] = {
        {"Rule R 2005 max - Apr Fri<=1 2:00 1:00 S\n",
         "source.zi:3: an open-ended rule on the last weekday before a day of the month's first week"},
        {"Rule R 2005 2006 - Jan Sun<=1 2:00 1:00 S\n", "source.zi:3: a rule that falls in the year before its own"},
        {"Rule R 2005 2006 - Feb Sun<=29 2:00 1:00 S\n", "source.zi:3: day beyond the end of the month"},
        {"Rule R 2005 2006 - Oct lastSun 2:00 -1:00 S\n",
         "source.zi:3: negative daylight saving: use the rearguard form of the data"},
        {"Zone Test/Other 1:00 -1:00 X\n", "source.zi:3: negative daylight saving: use the rearguard form of the data"},
        {"Rule R 2005 2006 - Oct lastSun 2:00 1:00d S\n", "source.zi:3: bad time"},
        {"Zone Test/Other 1:00 - %Z\n", "source.zi:3: unsupported format \"%Z\""},
        {"Zone Test/Other 1:00 - %s/%z\n", "source.zi:3: unsupported format \"%s/%z\""},
        {"Zone Test/Other 1:00 - X 2012 Apr Fri<=31\n\t\t1:00 - Y\n", "source.zi:3: day beyond the end of the month"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        fs::remove(output());
        const auto run = Generate("Rule R 2000 max - Mar lastSun 2:00 1:00 S\n" + c.source);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_FALSE(fs::exists(output().string() + ".tmp"));
    }
    const auto bad = Generate("", "2025b\"");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("bad release name"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kelvara
