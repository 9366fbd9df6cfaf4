/*
 * Holds the page builder to the hand-written pages byte for byte, then varies the three-row grid
 * to pin down single rules: the optional blocks, the fallback for the reference row, day colours,
 * and input that cannot be read as a time or an offset. These variations work on copies of the
 * fixture's inputs and look for fragments of the HTML, so they depend on the exact markup. The
 * font tag and the text escaping are checked directly, without building a page.
 */
#include "chart/ChartPage.h"

#include "chart/HtmlText.h"
#include "chart/ZoneRules.h"
#include "chart/ChartFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvara {
namespace {

using test::ChartFixture;
using test::ChartFixtures;

class ChartPageGolden : public testing::TestWithParam<ChartFixture> {};

TEST_P(ChartPageGolden, PageIsTheHandWrittenOneByteForByte)
{
    const ChartFixture& f = GetParam();
    const std::string golden = f.golden();
    // Stops at an empty page and names its path, rather than printing a whole built page as the
    // difference.
    ASSERT_FALSE(golden.empty()) << f.path();
    TZoneRules zones;
    const TChartBuild build = BuildChartPage(f.inputs(), zones);
    // The pages contain CR LF line ends, so an editor or checkout that converts them makes this
    // comparison fail.
    EXPECT_EQ(build.page, golden);
    EXPECT_EQ(build.referenceRow, f.referenceRow);
    EXPECT_TRUE(build.problems.empty());
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartPageGolden, testing::ValuesIn(ChartFixtures()),
test::FixtureTestName);

// Looks the fixture up by name and answers an empty one if it is gone. Callers index rows 0 to 2,
// so the name and the three rows have to stay.
ChartFixture ThreeRowsFixture()
{
    for (const ChartFixture& f : ChartFixtures())
        if (f.name == "three-rows")
            return f;
    return {};
}

// The participant list and the legend are separate blocks of the full page; each switch removes
// exactly its own block (with the participant list's leading "<br>").
TEST(ChartPage, EachSwitchRemovesItsOwnBlock)
{
    const ChartFixture f = ThreeRowsFixture();
    const std::string full = f.golden();
    const std::size_t listStart = full.find("<br>\r\n<font");
    // The legend follows the participant list directly, so its start also serves as the list's end
    // in the first erase below.
    const std::size_t legendStart = full.find("<br><table border=\"1\" cellspacing");
    ASSERT_NE(listStart, std::string::npos);
    ASSERT_NE(legendStart, std::string::npos);
    const std::size_t legendEnd = full.find("</body></html>");

    std::string withoutList = full;
    withoutList.erase(listStart, legendStart - listStart);
    std::string withoutLegend = full;
    withoutLegend.erase(legendStart, legendEnd - legendStart);

    TZoneRules zones;
    TChartInputs in = f.inputs();
    in.includeParticipants = false;
    EXPECT_EQ(BuildChartPage(in, zones).page, withoutList);
    in.includeParticipants = true;
    in.includeLegend = false;
    EXPECT_EQ(BuildChartPage(in, zones).page, withoutLegend);
    EXPECT_EQ(legend(in, "Me"), "");
}

TEST(ChartPage, ReferenceOutsideTheRowsFallsBackToTheFirstRow)
{
    const ChartFixture f = ThreeRowsFixture();
    TZoneRules zones;
    TChartInputs in = f.inputs();
    in.referenceRow = 0;
    const std::string firstAsReference = BuildChartPage(in, zones).page;
    // The grid has rows 0 to 2, so 3 is the first index past the end; 99 and -1 lie further out on
    // either side.
    for (int reference : {3, 99, -1}) {
        in.referenceRow = reference;
        const TChartBuild build = BuildChartPage(in, zones);
        EXPECT_EQ(build.referenceRow, 0) << reference;
        EXPECT_EQ(build.page, firstAsReference) << reference;
    }
    // With no rows there is no first row to fall back to, yet the answer is still 0.
    in.rows.clear();
    in.referenceRow = 2;
    EXPECT_EQ(BuildChartPage(in, zones).referenceRow, 0);
}

TEST(ChartPage, ReferenceRowReadsTheClockAndIsNeverOffDay)
{
    // However far the reference lies from the others, its own cells are its hours, same day.
    TZoneRules zones;
    TChartInputs in = ThreeRowsFixture().inputs();
    in.referenceRow = 2;
    // Stretching the business day over all 24 hours brings every cell into it, so a wrong day
    // colour would show in any of them, not just from 9am to 5pm.
    in.rows[2].businessStart = "12:00 AM";
    in.rows[2].businessEnd = "11:59 PM";
    const std::string page = BuildChartPage(in, zones).page;
    const std::size_t row = page.find("Aroha GMT+12:00");
    ASSERT_NE(row, std::string::npos);
    const std::string cells = page.substr(row, page.find("</table>", row) - row);
    EXPECT_EQ(cells.find("bgcolor=\"red\""), std::string::npos);
    EXPECT_EQ(cells.find("bgcolor=\"orange\""), std::string::npos);
    const char* hours[] = {"12am", "1am", "2am", "3am", "4am", "5am", "6am", "7am", "8am", "9am", "10am", "11am",
                           "12pm", "1pm", "2pm", "3pm", "4pm", "5pm", "6pm", "7pm", "8pm", "9pm", "10pm", "11pm"};
    std::size_t at = 0;
    for (const char* hour : hours) {
        // Each search starts at the previous match, which enforces the order of the hours. The ">
        // before the hour keeps "1am" from matching inside "11am". After one miss the position is
        // npos, so all later hours fail too.
        at = cells.find(std::string("Same day of the week as Aroha\">") + hour + "</a>", at);
        EXPECT_NE(at, std::string::npos) << hour;
    }
}

// A business-day text that is no time: the page still builds, the row shows no business hours,
// and the problem is reported (the caller logs it).
TEST(ChartPage, BusinessDayThatIsNoTimeLeavesTheRowUncoloured)
{
    TZoneRules zones;
    TChartInputs in = ThreeRowsFixture().inputs();
    in.rows[0].businessStart = "tea time";
    const TChartBuild build = BuildChartPage(in, zones);
    ASSERT_EQ(build.problems.size(), 1u);
    EXPECT_NE(build.problems[0].find("\"tea time\""), std::string::npos);
    EXPECT_NE(build.problems[0].find("\"Leilani\""), std::string::npos);
    const std::size_t row = build.page.find("Leilani GMT-10:00");
    const std::string cells = build.page.substr(row, build.page.find("</table>", row) - row);
    EXPECT_EQ(cells.find("bgcolor="), std::string::npos);
    // A second build with the same rules object reports the same problem again: it is neither
    // dropped as already known nor added to the earlier one.
    EXPECT_EQ(BuildChartPage(in, zones).problems, build.problems);
}

TEST(ChartPage, ZoneWithoutOffsetReadsAsGreenwich)
{
    TZoneRules zones;
    TChartInputs in = ThreeRowsFixture().inputs();
    // This text has no GMT part to read an offset from, so both the cell's tooltip and its label
    // show plain GMT.
    in.rows[0].timeZone = "Unknown - please set manually";
    const std::string page = BuildChartPage(in, zones).page;
    EXPECT_NE(page.find("Time Zone: GMT\">Leilani GMT</a>"), std::string::npos);
}

TEST(ChartPage, FontTagCarriesTheSize)
{
    EXPECT_EQ(chartFontTag(200), "<font style=\"FONT-SIZE: 200pt;FONT-FAMILY: Verdana; color: black\">");
}

TEST(HtmlText, EscapesMarkupAndWritesNonAsciiAsReferences)
{
    // Existing entities are escaped again, since the input is plain text. References carry the
    // decimal code point: bytes C3 AB decode to 3 * 64 + 43 = 235, and a byte that is not UTF-8
    // becomes 65533, the replacement character.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain 'text' 1+1=2", "plain 'text' 1+1=2"},
        {"a & b < c > d \"e\"", "a &amp; b &lt; c &gt; d &quot;e&quot;"},
        {"&amp;", "&amp;amp;"},
        {"Zo\xC3\xAB", "Zo&#235;"},
        {"\xE2\x82\xAC 5", "&#8364; 5"},             // euro sign
        {"\xF0\x9F\x98\x80", "&#128512;"},           // beyond the 16-bit plane: one reference
        {"bad \xFF byte", "bad &#65533; byte"},     // not UTF-8
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kelvara
