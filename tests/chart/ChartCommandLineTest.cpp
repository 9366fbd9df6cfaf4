// The chart window's command-line parameters as a table of arguments to rows: each case starts
// from a grid of one row (the user, in Mumbai) on a machine in Los Angeles in July (daylight time).
#include "chart/ChartCommandLine.h"

#include "chart/ChartPage.h"
#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

using Column = TParticipantModel::Column;

const std::string Pacific = "(GMT-08:00) Pacific Time (US & Canada); Tijuana";
const std::string Greenwich = "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London";
const std::string Calcutta = "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi";
const std::string Indiana = "(GMT-05:00) Indiana (East)";
const std::string Amsterdam = "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna";

// A sender's row: its location is always empty (the user's is not the sender's).
struct Row {
    std::string name, zone, rule, dst, location;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.name << " | " << r.zone << " | " << r.rule << " | " << r.dst << " | " << r.location
              << "}";
}

struct CommandLineGrid {
    CommandLineGrid()
    {
        test::EnsureQtApplication<QCoreApplication>();
        rules.prZonesRules();
        model.userName = "Me";
        model.userLocation = "Mumbai";
        model.addRow();
    }

    // Runs the arguments; answers the rows after the user's, and the parameters left to the shell.
    std::vector<Row> run(const std::vector<std::string>& args, std::vector<std::string>* others = nullptr)
    {
        for (const std::string& arg : args)
            if (commandLine.eachCommandLineParam(arg) == TChartParam::Other && others)
                others->push_back(arg);
        std::vector<Row> rows;
        for (int row = 1; row < model.rowCount(); ++row) {
            auto text = [&](int column) { return model.text(row, column).toStdString(); };
            rows.push_back({text(Column::colName), text(Column::colTimeZone), text(Column::colDSTRule),
                            text(Column::colDST), text(Column::colLocation)});
        }
        return rows;
    }

    test::TempRoot root;
    test::ScopedMachineZone zone{"America/Los_Angeles"};
    test::ScopedFixedClock clock{EncodeDateTime(2026, 7, 15, 19, 30, 0, 0)};
    TZoneRules rules;
    TParticipantModel model{rules};
    std::vector<std::string> told;
    TChartCommandLine commandLine{model, [this] { return model.addRow(); },
                                  [this](const std::string& message) { told.push_back(message); }};
};

class ChartCommandLineTest : public testing::Test, public CommandLineGrid {};

TEST(OffsetSearchText, ASignAndFourDigitsOnly)
{
    const struct {
        std::string offset, expected;
    } cases[] = {
        {"+0530", "+05:30"}, {"-0800", "-08:00"}, {"+1400", "+14:00"}, {"+0000", "(GMT)"}, {"-0000", "(GMT)"},
        {"+2359", "+23:59"}, {"-1030", "-10:30"}, {"", ""},            {"+", ""},          {"+05", ""},
        {"0530", ""},        {"+05:30", ""},      {"+053O", ""},       {"abcd", ""},       {"+05300", ""},
        {" +0530", ""},      {"+2400", ""},       {"+0560", ""},       {"-9999", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OffsetSearchText(c.offset), c.expected) << "\"" << c.offset << "\"";
}

TEST(ChartCommandLine, ArgumentsToRows)
{
    const std::string name300(300, 'x');
    std::string accented300;
    for (int i = 0; i < 300; ++i)
        accented300 += "\xc3\xa9";  // é
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::vector<Row> rows;
        bool clip = false;
        int told = 0;
    } cases[] = {
        {"a sender as the add-in sends one", {"/TZ=+0530", "/NAME=Priya"}, {{"Priya", Calcutta, "DST OFF", "OFF"}}},
        // The zone's own default rule ("United States") would add the sender's saving twice.
        {"west of Greenwich", {"/TZ=-0800"}, {{"Fellow 1", Pacific, "DST OFF", "OFF"}}},
        {"Greenwich", {"/TZ=+0000"}, {{"Fellow 1", Greenwich, "DST OFF", "OFF"}}},
        {"Greenwich with a minus", {"/TZ=-0000"}, {{"Fellow 1", Greenwich, "DST OFF", "OFF"}}},
        // Offsets no zone name carries keep the offset they were sent with, not the machine's.
        {"Adelaide in summer", {"/TZ=+1030", "/NAME=Sender"}, {{"Sender", "(GMT+10:30)", "DST OFF", "OFF"}}},
        {"Newfoundland in summer", {"/TZ=-0230"}, {{"Fellow 1", "(GMT-02:30)", "DST OFF", "OFF"}}},
        {"Chatham", {"/TZ=+1345"}, {{"Fellow 1", "(GMT+13:45)", "DST OFF", "OFF"}}},
        {"Eucla", {"/TZ=+0845"}, {{"Fellow 1", "(GMT+08:45)", "DST OFF", "OFF"}}},
        {"Marquesas", {"/TZ=-0930"}, {{"Fellow 1", "(GMT-09:30)", "DST OFF", "OFF"}}},
        {"Kiritimati", {"/TZ=+1400"}, {{"Fellow 1", "(GMT+14:00)", "DST OFF", "OFF"}}},
        {"lower-case prefixes", {"/tz=-0500", "/name=Ines"}, {{"Ines", Indiana, "DST OFF", "OFF"}}},
        {"two senders, each named by the name after it",
         {"/TZ=+0530", "/NAME=Priya", "/TZ=-0800", "/NAME=Sam"},
         {{"Priya", Calcutta, "DST OFF", "OFF"}, {"Sam", Pacific, "DST OFF", "OFF"}}},
        {"a later name renames the last row only",
         {"/TZ=+0530", "/TZ=-0800", "/NAME=Sam", "/NAME=Samuel"},
         {{"Fellow 1", Calcutta, "DST OFF", "OFF"}, {"Samuel", Pacific, "DST OFF", "OFF"}}},
        {"a name before any offset is ignored", {"/NAME=Early", "/TZ=+0100"}, {{"Fellow 1", Amsterdam, "DST OFF", "OFF"}}},
        {"a name alone adds nothing", {"/NAME=Nobody"}, {}},
        // A value that is no offset is told and adds no row; the name after it names nobody.
        {"an empty offset", {"/TZ="}, {}, false, 1},
        {"letters", {"/TZ=abc", "/NAME=Abe"}, {}, false, 1},
        {"an offset with a colon", {"/TZ=+05:30"}, {}, false, 1},
        {"an offset without its sign", {"/TZ=0530"}, {}, false, 1},
        {"minutes beyond the hour", {"/TZ=+0575"}, {}, false, 1},
        {"a bad offset between two senders",
         {"/TZ=+0530", "/NAME=Priya", "/TZ=+5:30", "/NAME=Lost", "/TZ=-0230", "/NAME=Nell"},
         {{"Priya", Calcutta, "DST OFF", "OFF"}, {"Nell", "(GMT-02:30)", "DST OFF", "OFF"}}, false, 1},
        {"an empty name", {"/TZ=+0530", "/NAME="}, {{"", Calcutta, "DST OFF", "OFF"}}},
        {"a long name is cut at 255 characters", {"/TZ=+0530", "/NAME=" + name300},
         {{std::string(255, 'x'), Calcutta, "DST OFF", "OFF"}}},
        {"characters, not bytes", {"/TZ=+0530", "/NAME=" + accented300},
         {{accented300.substr(0, 510), Calcutta, "DST OFF", "OFF"}}},
        {"clip is recorded and the rest still runs", {"/CLIP", "/TZ=+0530", "/NAME=Priya"},
         {{"Priya", Calcutta, "DST OFF", "OFF"}}, true},
        {"clip is a prefix", {"/clipboard"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CommandLineGrid grid;
        EXPECT_EQ(grid.run(c.args), c.rows);
        EXPECT_EQ(grid.commandLine.clipRequested(), c.clip);
        EXPECT_EQ(int(grid.told.size()), c.told);
        // The user's row is never touched.
        EXPECT_EQ(grid.model.text(0, Column::colName).toStdString(), "Me");
        EXPECT_EQ(grid.model.text(0, Column::colLocation).toStdString(), "Mumbai");
    }
}

TEST_F(ChartCommandLineTest, AValueThatIsNoOffsetIsToldInWords)
{
    run({"/TZ=abc"});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The command line's time zone \"/TZ=abc\" is no UTC offset (a sign and four digits, such as "
                       "+0530): no participant was added for it.");
}

// A participant's 24 hour cells on a page: the first cell's text and one letter a cell, L lime
// (same day), R red (previous day), O orange (next day), "." outside the business day.
struct HourRow {
    std::string first, colours;
};

HourRow HourCellsOf(const std::string& page, const std::string& nameCell)
{
    HourRow result;
    std::size_t at = page.find("<table height=\"20\"", page.find(nameCell));
    for (int hour = 0; hour < 24 && at != std::string::npos; ++hour) {
        at = page.find("<td align=\"center\"", at);
        const std::size_t end = page.find("</td>", at);
        const std::string cell = page.substr(at, end - at);
        result.colours += cell.find("\"lime\"") != std::string::npos     ? 'L'
                          : cell.find("\"red\"") != std::string::npos    ? 'R'
                          : cell.find("\"orange\"") != std::string::npos ? 'O'
                                                                         : '.';
        if (hour == 0) {
            const std::size_t close = cell.find("</");
            result.first = cell.substr(cell.rfind('>', close) + 1, close - cell.rfind('>', close) - 1);
        }
        at = end;
    }
    return result;
}

// The page charts each sender at the offset sent, whatever the machine's zone (Los Angeles in
// daylight time here): against a reference at UTC, a business day of 09:00 to 17:30 at
// "/TZ=+1030" covers the reference's hours 0 to 7 (and 23, the next day's), at "/TZ=-0230" its
// hours 12 to 20, next to a sender at "/TZ=+0530", whose zone is in the list, at its hours 4 to 12.
TEST_F(ChartCommandLineTest, SendersAreChartedAtTheOffsetsTheyWereSentWith)
{
    model.setZone(0, QString::fromStdString(Greenwich));
    model.setRule(0, "DST OFF");
    run({"/TZ=+0530", "/NAME=Priya", "/TZ=+1030", "/NAME=Ada", "/TZ=-0230", "/NAME=Nell"});
    TChartInputs in;
    in.rows = model.chartRows();
    const std::string page = BuildChartPage(in, rules).page;
    const struct {
        std::string nameCell, first, colours;
    } expected[] = {
        {"Me GMT</a>", "12am", ".........LLLLLLLLL......"},
        {"Priya GMT+05:30</a>", "5am", "....LLLLLLLLL..........."},
        {"Ada GMT+10:30</a>", "10am", "LLLLLLLL...............O"},
        {"Nell GMT-02:30</a>", "9pm", "............LLLLLLLLL..."},
    };
    for (const auto& e : expected) {
        ASSERT_NE(page.find(e.nameCell), std::string::npos) << e.nameCell;
        const HourRow row = HourCellsOf(page, e.nameCell);
        EXPECT_EQ(row.first, e.first) << e.nameCell;
        EXPECT_EQ(row.colours, e.colours) << e.nameCell;
    }
    // The participant list gives the senders no location, the user's own one.
    EXPECT_NE(page.find("<b>Name:</b> Me <b>Location:</b> Mumbai"), std::string::npos);
    EXPECT_NE(page.find("<b>Name:</b> Ada <b>Location:</b>  <b>Time Zone:</b> GMT+10:30"), std::string::npos);
}

TEST(ChartCommandLine, AClipRunIsKnownBeforeTheWindowIsMade)
{
    EXPECT_TRUE(HasClipParam({"/TZ=+0530", "/clip"}));
    EXPECT_FALSE(HasClipParam({"/TZ=+0530", "/NAME=/CLIP", "CLIP", "/CLI"}));
    EXPECT_FALSE(HasClipParam({}));
}

TEST_F(ChartCommandLineTest, EveryOtherParameterIsTheShells)
{
    std::vector<std::string> others;
    const std::vector<std::string> args = {"/F=doc.kvr", "/MAXIMIZED", "document.kvr", "/NAMES", "/TZ", "/X"};
    EXPECT_TRUE(run(args, &others).empty());
    EXPECT_EQ(others, args);
    EXPECT_FALSE(commandLine.clipRequested());
}

TEST_F(ChartCommandLineTest, TheNamedRowFollowsItsParticipantWhenRowsBeforeItGo)
{
    run({"/TZ=+0530"});
    model.deleteRows({0});
    run({"/NAME=Priya"});
    EXPECT_EQ(model.text(0, Column::colName).toStdString(), "Priya");
    model.deleteRows({0});
    run({"/NAME=Gone"});  // its row went: nothing to name
    EXPECT_EQ(model.rowCount(), 0);
}

// The sender's name reaches the page as text, whatever it holds.
TEST_F(ChartCommandLineTest, TheNameIsEscapedOnThePage)
{
    run({"/TZ=+0530", "/NAME=Tom & \"Jerry\" <tj@example.com> Zo\xc3\xab"});
    TChartInputs in;
    in.rows = model.chartRows();
    const std::string page = BuildChartPage(in, rules).page;
    EXPECT_NE(page.find("Tom &amp; &quot;Jerry&quot; &lt;tj@example.com&gt; Zo&#235; GMT+05:30"), std::string::npos);
    EXPECT_EQ(page.find("<tj@"), std::string::npos);
    for (const char c : page)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "the page stays ASCII";
}

}  // namespace
}  // namespace kelvara
