// The SharePoint lists binding's registration, its date-time text and the unit's shared structures.
#include <set>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/ListsSoap.h"
#include "Common/SharePoint.h"
#include "platform/Exception.h"
#include "support/LoggingFixture.h"

namespace kelvara {
namespace {

// Pins down the SharePoint lists binding in three independent groups, without calling a service.
// The first compares the static registration data with literal names and counts. The second drives
// TSPDateTime both ways, NativeToXS for writing and XSToNative for reading, and covers range ends,
// lenient input and rejected input. The last runs the unit's initialise and finalise pair under
// the logging fixture. Process-wide state is touched twice, in the format settings and the shared
// structures, and each test leaves it as it found it.
TEST(ListsSoapRegistration, NamesTheServiceItsOperationsAndAnswers)
{
    const TListsSoapRegistration& r = ListsSoapRegistration();
    EXPECT_EQ(r.Namespace, "http://schemas.microsoft.com/sharepoint/soap/");
    EXPECT_EQ(r.Style, "document");
    EXPECT_EQ(r.SoapVersion, "1.2");
    EXPECT_EQ(r.ActionTemplate, "http://schemas.microsoft.com/sharepoint/soap/%operationName%");
    // The operation name takes the place of %operationName% in the template, so the action is the
    // namespace followed by the name.
    EXPECT_EQ(r.SoapAction("GetListItems"), "http://schemas.microsoft.com/sharepoint/soap/GetListItems");
    // An assertion rather than an expectation, because front() and back() below are undefined on
    // an empty list.
    ASSERT_EQ(r.Operations.size(), 30u);
    EXPECT_EQ(r.Operations.front(), "GetList");
    EXPECT_EQ(r.Operations.back(), "ApplyContentTypeToList");
    // A set drops repeats, so 30 entries with one name used twice would give 29 here.
    EXPECT_EQ(std::set<std::string_view>(r.Operations.begin(), r.Operations.end()).size(), 30u) << "no name twice";
    EXPECT_EQ(TListsSoapRegistration::ResultName("GetList"), "GetListResult");

    std::vector<std::string_view> classes;
    for (const TSoapClassRegistration& c : r.AnswerClasses) {
        classes.push_back(c.ClassName);
        EXPECT_FALSE(c.Properties.empty()) << c.ClassName;
    }
    // ElementsAre compares order as well as content, so moving a class in the registration fails
    // just as removing one does.
    EXPECT_THAT(classes, ::testing::ElementsAre("TSPList", "TSPListField", "TSPFieldRef", "TSPRegionalSettings",
                                                "TSPServerSettings", "TSPListData", "TSPGetListResult", "TSPListItem",
                                                "TSPListItems", "TSPGetListItemsResult"));
}

TEST(TSPDateTime, RoundTripsToTheSecond)
{
    // The values straddle 1899-12-30, day zero of TDateTime. The 1850 one is negative with a time
    // of day, where a fraction handled with the wrong sign would show, and the last is the final
    // second of year 9999.
    for (const TDateTime value : {EncodeDateTime(2014, 3, 9, 7, 5, 3, 0), EncodeDateTime(1899, 12, 30, 0, 0, 0, 0),
                                  EncodeDateTime(1850, 6, 1, 18, 30, 59, 0), EncodeDateTime(9999, 12, 31, 23, 59, 59, 0)}) {
        TSPDateTime written{value};
        TSPDateTime read;
        read.XSToNative(written.NativeToXS());
        EXPECT_EQ(read.Value, value) << written.NativeToXS();
    }
    // The text has no place for milliseconds, so 07:05:03.400 is written as 07:05:03 and would not
    // survive a round trip.
    TSPDateTime withMilliseconds{EncodeDateTime(2014, 3, 9, 7, 5, 3, 400)};
    EXPECT_EQ(withMilliseconds.NativeToXS(), "20140309 07:05:03");
}

TEST(TSPDateTime, TextFormIgnoresTheProcessSeparators)
{
    // This has to be a copy: a reference would follow the two changes below, and the later
    // assignment would restore nothing.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().TimeSeparator = '.';
    FormatSettings().DateSeparator = '-';
    TSPDateTime t{EncodeDateTime(2014, 3, 9, 7, 5, 3, 0)};
    const std::string text = t.NativeToXS();
    FormatSettings() = saved;
    EXPECT_EQ(text, "20140309 07:05:03");
}

TEST(TSPDateTime, AFractionOfAMillisecondBeforeMidnightIsTheNextDay)
{
    // The time is 0.4 ms short of midnight. To the nearest millisecond that is a full 86,400,000
    // ms, so the carry must reach the day, the month and the year, not yield hour 24 or the old
    // date with 00:00:00.
    TSPDateTime t{EncodeDate(2014, 12, 31) + (SecsPerDay - 0.0004) / SecsPerDay};
    EXPECT_EQ(t.NativeToXS(), "20150101 00:00:00");
}

// The year is always written with four digits, and read back as written: the first years of the
// calendar are no two-digit years of this century or the last.
TEST(TSPDateTime, AFourDigitYearIsThatYear)
{
    // Years 49 and 50 are paired with 2049 and 1950: a reader that widened two-digit years would
    // confuse each pair.
    const struct {
        const char* text;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"00010101 00:00:00", 1, 1, 1, 0, 0, 0},  // the "no date" value
        {"00010101", 1, 1, 1, 0, 0, 0},
        {"00491231 23:59:59", 49, 12, 31, 23, 59, 59},
        {"00500101 12:00:00", 50, 1, 1, 12, 0, 0},
        {"00990615 06:30:00", 99, 6, 15, 6, 30, 0},
        {"01000101 00:00:01", 100, 1, 1, 0, 0, 1},
        {"19500101 00:00:00", 1950, 1, 1, 0, 0, 0},
        {"20491231 23:59:59", 2049, 12, 31, 23, 59, 59},
    };
    for (const auto& c : cases) {
        const TDateTime value = EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, 0);
        TSPDateTime read;
        EXPECT_NO_THROW(read.XSToNative(c.text)) << c.text;
        EXPECT_EQ(read.Value, value) << c.text;
        // And each such value makes the round trip.
        TSPDateTime written{value};
        read.XSToNative(written.NativeToXS());
        EXPECT_EQ(read.Value, value) << written.NativeToXS();
    }
}

// The written form is not the only one read: the platform's reading of a date and time takes a
// date alone, a time without seconds and one-digit time parts.
TEST(TSPDateTime, ReadsWhatThePlatformsDateTimeReadingTakes)
{
    const std::pair<const char*, TDateTime> good[] = {
        {"20140309 07:05:03", EncodeDateTime(2014, 3, 9, 7, 5, 3, 0)},
        {"20140309", EncodeDate(2014, 3, 9)},
        {"20140309 7:5:3", EncodeDateTime(2014, 3, 9, 7, 5, 3, 0)},
        {"20140309 07:05", EncodeDateTime(2014, 3, 9, 7, 5, 0, 0)},
        {"20140309 7:05:03 PM", EncodeDateTime(2014, 3, 9, 19, 5, 3, 0)},
        {"20140309 07:05:03 ", EncodeDateTime(2014, 3, 9, 7, 5, 3, 0)},
    };
    // The quotes in the failure text make a trailing blank visible, as in the last entry.
    for (const auto& [text, value] : good) {
        TSPDateTime t;
        EXPECT_NO_THROW(t.XSToNative(text)) << '"' << text << '"';
        EXPECT_EQ(t.Value, value) << '"' << text << '"';
    }
}

// Blanks are not treated alike at both ends: one after the time is accepted in the test above,
// while one before the date is refused here.
TEST(TSPDateTime, AnythingElseIsAConversionError)
{
    const char* bad[] = {
        "",                     // empty
        "2014030",              // shorter than the date
        "2014O309 07:05:03",    // a letter in the date
        "201403a9 07:05:03",
        "20140309 07:05:0x",    // a letter in the time
        "20140309T07:05:03",    // another separator
        "2014/03/09 07:05:03",  // separators in the date
        "20140309 07:05:03 x",  // trailing text
        " 20140309 07:05:03",
        "20141309 07:05:03",    // month 13
        "20140230 07:05:03",    // 30 February
        "20140309 24:00:00",    // hour 24
        "20140309 07:60:03",
        "+2014030 07:05:03",
        "00000101 00:00:00",    // there is no year 0
        "00000101",
    };
    for (const char* text : bad) {
        // The non-zero start value exposes a reader that clears or partly fills Value before it
        // finds the error.
        TSPDateTime t{42};
        EXPECT_THROW(t.XSToNative(text), EConvertError) << '"' << text << '"';
        EXPECT_EQ(t.Value, 42) << "unchanged after \"" << text << '"';
    }
    // Hour 25 is the only bad part, yet the message must quote the whole input, date included.
    TSPDateTime t;
    try {
        t.XSToNative("20140309 25:00");
        ADD_FAILURE() << "read";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'20140309 25:00' is not a valid date and time");
    }
}

using SharePointUnitTest = test::LoggingTestBase;

TEST_F(SharePointUnitTest, MakesAndFreesTheSharedStructuresWithItsLines)
{
    // The structures must not exist before the explicit initialise call, or the test would not
    // show that the call makes them.
    EXPECT_EQ(SharePointState(), nullptr);
    InitializeSharePointUnit();
    TSharePointState* state = SharePointState();
    // Stops the test on null, since the next check dereferences the pointer.
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->Lock && state->Objects && state->SortedNames && state->Flags && state->Names);
    FinalizeSharePointUnit();
    // Asks for the state afresh, because the local pointer must not be used once the unit is
    // finalised.
    EXPECT_EQ(SharePointState(), nullptr);
    EXPECT_THAT(loggedMessages("sharepoint - "),
                ::testing::ElementsAre("sharepoint - init", "sharepoint - init - done", "sharepoint - finit",
                                       "sharepoint - finit - done"));
}

}  // namespace
}  // namespace kelvara
