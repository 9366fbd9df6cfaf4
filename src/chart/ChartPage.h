// The chart page: one table row per participant, its 24 hourly cells laid against the hours of a
// reference participant, coloured within the participant's business day by whether that local
// time falls on the reference hour's day, the day before or the day after. The page is built from
// a snapshot of the grid, so building it reads nothing of the window and changes nothing; the same
// inputs always give the same bytes (lines end in CR LF).
//
// All time arithmetic is in whole milliseconds: offsets and business hours are rounded once, so
// a cell exactly at an offset's half hour or at the end of the business day falls where the
// clock says, whatever the floating-point noise of day fractions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

class TZoneRules;

// What the page reads of one grid row: the texts of its cells as the grid shows them.
struct TChartRow {
    std::string name;
    std::string location;
    std::string timeZone;       // a zone display name; only the offset inside it is used
    std::string dstRule;        // the row's daylight-saving rule (the page reads dst, not this)
    std::string dst;            // "ON" or "OFF", as the grid's "DST?" cell last computed it
    std::string businessStart;  // a time of day, "09:00 AM"
    std::string businessEnd;    // a time of day, "05:30 PM"
};

// Everything one build reads.
struct TChartInputs {
    std::vector<TChartRow> rows;  // in grid order
    int referenceRow = 0;         // index into rows
    bool includeLegend = true;
    bool includeParticipants = true;
    int fontSize = 6;       // points
    std::string fileName;   // the current document's path; empty when it has none
    std::string programName;   // the footer's link text
    std::string productPage;   // the product's web page: title, comment and footer link
    std::string timeZonesPage; // the maker's page of time zones and country codes
};

struct TChartBuild {
    std::string page;
    // The reference row the page was built against: an index beyond the rows (or below 0)
    // falls back to the first row, and the window keeps that.
    int referenceRow = 0;
    // Rows the page could not read fully (a business-day text that is no time: the row shows no
    // business hours). One text per problem, the same text for the same problem.
    std::vector<std::string> problems;
};

// The font tag that opens every text of the page.
std::string chartFontTag(int fontSize);
// The head of the page, up to and including the opening tag of the main table.
std::string preText(const TChartInputs& inputs);
// The legend table for the reference participant's name (already HTML text), or "" when the
// legend is switched off.
std::string legend(const TChartInputs& inputs, std::string_view refName);

// The whole page. An empty grid gives the head followed by "</body></html>".
TChartBuild BuildChartPage(const TChartInputs& inputs, const TZoneRules& zoneRules);

}  // namespace kelvara
