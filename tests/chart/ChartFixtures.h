// The hand-written chart pages of tests/data/chart and the grids they were written for. Each row
// also carries the colours a reader sees in its 24 hour cells, one letter a cell: L lime (same
// day), R red (previous day), O orange (next day), "." none.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartPage.h"
#include "support/TestFiles.h"

namespace kelvara::test {

inline constexpr const char* Greenwich = "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London";

// Pairs one participant with the cells expected for it. Position i in colours is the reference
// participant's hour i, not the participant's own, so changing a fixture's reference or its
// daylight saving shifts every other row's string.
struct ChartFixtureRow {
    TChartRow row;
    std::string colours;
};

// The fixture list fills this by position, and the two switches are neighbouring bools: swapping
// them here would still compile and quietly exchange legend and participant list.
struct ChartFixture {
    std::string name;  // the page is tests/data/chart/<name>.html
    std::vector<ChartFixtureRow> rows;
    int referenceRow = 0;
    bool includeLegend = true;
    bool includeParticipants = true;
    int fontSize = 6;
    std::string fileName;

    // Passes on the grid without the expected colours. The program name and the two links are the
    // same for every fixture, so the hand-written pages have to agree with them wherever they are
    // shown.
    TChartInputs inputs() const
    {
        TChartInputs in;
        for (const ChartFixtureRow& r : rows) {
            in.rows.push_back(r.row);
        }
        in.referenceRow = referenceRow;
        in.includeLegend = includeLegend;
        in.includeParticipants = includeParticipants;
        in.fontSize = fontSize;
        in.fileName = fileName;
        in.programName = "Kelvara";
        in.productPage = "https://www.quorvane.com/kelvara";
        in.timeZonesPage = "https://www.quorvane.com/timezones.html";
        return in;
    }

    std::string path() const { return std::string(KELVARA_TEST_DATA_DIR) + "/chart/" + name + ".html"; }
    std::string golden() const { return ReadFile(path()); }
};

// Written for row 1 as reference. London's rule is ON, so it stands at UTC+1 and Honolulu is 11
// hours behind: cell 0 is 1pm the day before, cell 4 is 5pm, hence five R, and cell 20 is 9am the
// same day. Auckland is 11 hours ahead, so cell 22 is 9am the next day, an O.
inline std::vector<ChartFixtureRow> ThreeRows()
{
    return {
        {{"Leilani", "Honolulu", "(GMT-10:00) Hawaii", "DST OFF", "OFF", "09:00 AM", "05:00 PM"},
         "RRRRR...............LLLL"},
        {{"Me", "London", Greenwich, "UK", "ON", "09:00 AM", "05:30 PM"}, ".........LLLLLLLLL......"},
        {{"Aroha", "Auckland", "(GMT+12:00) Auckland, Wellington", "DST OFF", "OFF", "09:00 AM", "05:00 PM"},
         "LLLLLLL...............OO"},
    };
}

inline std::vector<ChartFixture> ChartFixtures()
{
    std::vector<ChartFixture> all;
    all.push_back({"empty", {}, 0, true, true, 6, ""});
    all.push_back({"three-rows", ThreeRows(), 1, true, true, 6, ""});
    all.push_back({"three-rows-bare", ThreeRows(), 1, false, false, 6, ""});
    // Calcutta is 5:30 ahead: cell 3 reads 08:30 and stays blank, cell 4 reads 09:30, and cell 12
    // reads 17:30, the end itself, which still counts.
    all.push_back({"greenwich-calcutta",
                   {{{"Ref", "London", Greenwich, "DST OFF", "OFF", "09:00 AM", "05:30 PM"}, ".........LLLLLLLLL......"},
                    // A sender as the command line adds one: no location.
                    {{"Priya", "", "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi", "DST OFF", "OFF",
                      "09:00 AM", "05:30 PM"},
                     "....LLLLLLLLL..........."}},
                   0, false, true, 6, ""});
    // The zones lie 25 hours apart, more than a day. Cell 10 is 9am the day before for Tomas, so
    // his business day is red, while cell 0 is 11pm two days before and falls outside it.
    all.push_back({"nukualofa-eniwetok",
                   {{{"Sione", "Nuku'alofa", "(GMT+13:00) Nuku'alofa", "DST OFF", "OFF", "09:00 AM", "05:00 PM"},
                     ".........LLLLLLLLL......"},
                    {{"Tomas", "Kwajalein", "(GMT-12:00) Eniwetok, Kwajalein", "DST OFF", "OFF", "09:00 AM",
                      "05:00 PM"},
                     "..........RRRRRRRRR....."}},
                   0, true, false, 8, ""});
    // A business day that starts later than it ends colours no cell; it is not wrapped round
    // midnight.
    all.push_back({"night-shift",
                   {{{"Night", "Dublin", Greenwich, "DST OFF", "OFF", "10:00 PM", "06:00 AM"}, "........................"}},
                   0, true, true, 6, ""});
    // A cell exactly at the end is in; a start up to 86.4 s after the cell still takes it in.
    all.push_back({"end-boundary",
                   {{{"Ref", "London", Greenwich, "DST OFF", "OFF", "09:00 AM", "05:00 PM"}, ".........LLLLLLLLL......"},
                    {{"Hari", "Kathmandu", "(GMT+05:45) Kathmandu", "DST OFF", "OFF", "09:45 AM", "05:45 PM"},
                     "....LLLLLLLLL..........."},
                    {{"Early", "Monrovia", "(GMT) Casablanca, Monrovia", "DST OFF", "OFF", "09:01 AM", "05:00 PM"},
                     ".........LLLLLLLLL......"},
                    {{"Late", "Monrovia", "(GMT) Casablanca, Monrovia", "DST OFF", "OFF", "09:02 AM", "04:59 PM"},
                     "..........LLLLLLL......."}},
                   0, false, false, 6, ""});
    all.push_back({"escaped-name",
                   {{{"Tom & Jerry <\"TJ\">", "K\xC3\xB6ln", "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
                      "DST OFF", "OFF", "09:00 AM", "05:00 PM"},
                     ".........LLLLLLLLL......"},
                    {{"Zo\xC3\xAB", "S\xC3\xA3o Paulo", "(GMT-03:00) Brasilia", "DST OFF", "OFF", "09:00 AM", "05:00 PM"},
                     ".............LLLLLLLLL.."}},
                   0, true, true, 10, "/home/me/R&D <2026>.kvr"});
    return all;
}

inline void PrintTo(const ChartFixture& f, std::ostream* os)
{
    *os << f.name;
}

// A fixture's name as a test name.
inline std::string FixtureTestName(const testing::TestParamInfo<ChartFixture>& info)
{
    // Googletest takes only letters, digits and underscores in a parameter's name, and no
    // duplicates: "three-rows" becomes "three_rows", so two fixtures must not differ merely by
    // dash and underscore.
    std::string name = info.param.name;
    for (char& c : name) {
        if (c == '-') {
            c = '_';
        }
    }
    return name;
}

}  // namespace kelvara::test
