/*
 * Checks how date-times and their offsets are read from mail header text, and with them header
 * field splitting and the regular expression wrapper. Two parameterized suites feed single date
 * texts and whole header files to the parsers and turn either outcome, a formatted date-time or
 * the exception's message, into one string to compare. The offset is an output argument checked
 * beside it, also after a failure. Plain tests then cover which Received field wins, input built
 * to be slow, unfolding, comments and the search limit.
 */
#include "CommonOLK/EMailDate.h"

#include <gtest/gtest.h>

#include "CommonOLK/HeaderFields.h"
#include "CommonOLK/RegularExpression.h"
#include "platform/Exception.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

std::string Fixture(const std::string& name)
{
    return test::ReadFile(KELVARA_TEST_DATA_DIR "/CommonOLK/" + name);
}

// Cuts the value to whole seconds so that rows can be compared as text; nn is the minutes, as mm
// is already the month.
std::string Text(TDateTime value)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

// Since expected holds either a date-time or an error message, a row that should fail needs no
// test of its own, and one that fails unexpectedly shows its message in the comparison.
struct DateRow {
    const char* name;
    std::string text;
    TLongDateTimeType type;
    const char* expected;  // the date-time, or the exception's message
    // Empty for a text without offset digits or a known zone name, and for a text that is refused;
    // digits out of range give "-0000" instead.
    const char* offset;
};

class LongDateTest : public testing::TestWithParam<DateRow> {};

TEST_P(LongDateTest, ParsesOrFailsWithTheExactMessage)
{
    const DateRow& row = GetParam();
    // A value no parser would return shows whether offset was written: rows that throw expect "",
    // so the parser must clear it even when it fails, instead of leaving the caller's old text.
    std::string offset = "unchanged";
    std::string result;
    try {
        result = Text(LongDateStrToDateTime(row.text, row.type, offset));
    } catch (const EConvertError& e) {
        result = e.Message();
    }
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(offset, row.offset);
}

// The rows show where the two types part: "Tue, 3 Nov 2015 10:20:30" without an offset is accepted
// as O with an empty offset, and refused as R.
const TLongDateTimeType O = ldttOutlook;
const TLongDateTimeType R = ldttEMailReceivedHeader;

// Each row's name becomes part of a test name, so it must be unique and free of blanks and dashes.
// The parsed time is not shifted by the offset: 10:20:30 stays 10:20:30 under +1400 and -1200
// alike. Two-digit years turn at 50, so 49 is 2049 and 50 is 1950, while three digits are added to
// 1900, so 104 is 2004. The offset limits differ by sign: +1400 is kept, but -1400 and even -1201
// become "-0000".
INSTANTIATE_TEST_SUITE_P(
    Dates, LongDateTest,
    testing::Values(
        DateRow{"Full", "Tue, 3 Nov 2015 10:20:30 +1100", O, "2015-11-03 10:20:30", "+1100"},
        DateRow{"NoOffset", "Tue, 3 Nov 2015 10:20:30", O, "2015-11-03 10:20:30", ""},
        DateRow{"InHeaderLine", "Date: Mon, 29 Feb 2016 23:59:59 -0500\r\n", O, "2016-02-29 23:59:59", "-0500"},
        DateRow{"CommentIgnored", "Tue, 3 Nov 2015 10:20:30 +1100 (AEDT)", O, "2015-11-03 10:20:30", "+1100"},
        DateRow{"CommentAccepted", "Tue, 3 Nov 2015 10:20:30 +1100 (AEDT)", R, "2015-11-03 10:20:30", "+1100"},
        DateRow{"ReceivedNeedsOffset", "Tue, 3 Nov 2015 10:20:30", R,
                "Unsupported long date time format: \"Tue, 3 Nov 2015 10:20:30\"", ""},
        // The forms real mail writes, which RFC 5322 allows.
        DateRow{"NoWeekday", "3 Nov 2015 10:20:30 +1100", O, "2015-11-03 10:20:30", "+1100"},
        DateRow{"PaddedDay", "Tue,  3 Nov 2015 10:20:30 +1100", R, "2015-11-03 10:20:30", "+1100"},
        DateRow{"TwoDigitDay", "Tue, 03 Nov 2015 10:20:30 +1100", O, "2015-11-03 10:20:30", "+1100"},
        DateRow{"NoSeconds", "Tue, 3 Nov 2015 10:20 -0330", R, "2015-11-03 10:20:00", "-0330"},
        DateRow{"BlanksAroundColons", "Fri, 21 Nov 1997 09 :   55  :  06 -0600", O, "1997-11-21 09:55:06", "-0600"},
        DateRow{"Folded", "Tue, 3 Nov 2015\r\n 10:20:30\r\n\t+1100", R, "2015-11-03 10:20:30", "+1100"},
        DateRow{"Rfc5322A5",
                "Thu,\r\n      13\r\n        Feb\r\n          1969\r\n      23:32\r\n"
                "               -0330 (Newfoundland Time)",
                R, "1969-02-13 23:32:00", "-0330"},
        DateRow{"Gmt", "Tue, 3 Nov 2015 10:20:30 GMT", R, "2015-11-03 10:20:30", "+0000"},
        DateRow{"Ut", "Tue, 3 Nov 2015 10:20:30 UT", O, "2015-11-03 10:20:30", "+0000"},
        DateRow{"MinusZero", "Tue, 3 Nov 2015 10:20:30 -0000", R, "2015-11-03 10:20:30", "-0000"},
        // Offsets run from -1200 to +1400 with minutes below 60; digits beyond that tell none.
        DateRow{"Plus1400", "Tue, 3 Nov 2015 10:20:30 +1400", O, "2015-11-03 10:20:30", "+1400"},
        DateRow{"Plus1345", "Tue, 3 Nov 2015 10:20:30 +1345", R, "2015-11-03 10:20:30", "+1345"},
        DateRow{"Minus1200", "Tue, 3 Nov 2015 10:20:30 -1200", R, "2015-11-03 10:20:30", "-1200"},
        DateRow{"Minutes59", "Tue, 3 Nov 2015 10:20:30 -1059", R, "2015-11-03 10:20:30", "-1059"},
        DateRow{"Minus1159", "Tue, 3 Nov 2015 10:20:30 -1159", O, "2015-11-03 10:20:30", "-1159"},
        DateRow{"Hours99", "Tue, 3 Nov 2015 10:20:30 +9959", O, "2015-11-03 10:20:30", "-0000"},
        DateRow{"Plus1430", "Tue, 3 Nov 2015 10:20:30 +1430", O, "2015-11-03 10:20:30", "-0000"},
        DateRow{"Minus1400", "Tue, 3 Nov 2015 10:20:30 -1400", O, "2015-11-03 10:20:30", "-0000"},
        DateRow{"Minus1300", "Tue, 3 Nov 2015 10:20:30 -1300", R, "2015-11-03 10:20:30", "-0000"},
        DateRow{"Minus1201", "Tue, 3 Nov 2015 10:20:30 -1201", O, "2015-11-03 10:20:30", "-0000"},
        DateRow{"Hours15", "Tue, 3 Nov 2015 10:20:30 -1500", R, "2015-11-03 10:20:30", "-0000"},
        DateRow{"Minutes60", "Tue, 3 Nov 2015 10:20:30 +0560", O, "2015-11-03 10:20:30", "-0000"},
        DateRow{"UnknownZoneName", "Tue, 3 Nov 2015 10:20:30 UTX", O, "2015-11-03 10:20:30", ""},
        DateRow{"UtcIsNoObsoleteName", "Tue, 3 Nov 2015 10:20:30 UTC", O, "2015-11-03 10:20:30", ""},
        // The obsolete zone names and military letters (RFC 5322 section 4.3).
        DateRow{"Est", "Tue, 3 Nov 2015 10:20:30 EST", R, "2015-11-03 10:20:30", "-0500"},
        DateRow{"Edt", "Tue, 3 Nov 2015 10:20:30 edt", O, "2015-11-03 10:20:30", "-0400"},
        DateRow{"Cst", "Tue, 3 Nov 2015 10:20:30 CST", O, "2015-11-03 10:20:30", "-0600"},
        DateRow{"Cdt", "Tue, 3 Nov 2015 10:20:30 CDT", O, "2015-11-03 10:20:30", "-0500"},
        DateRow{"Mst", "Tue, 3 Nov 2015 10:20:30 MST", O, "2015-11-03 10:20:30", "-0700"},
        DateRow{"Mdt", "Tue, 3 Nov 2015 10:20:30 MDT", O, "2015-11-03 10:20:30", "-0600"},
        DateRow{"Pst", "Tue, 3 Nov 2015 10:20:30 PST (Pacific)", R, "2015-11-03 10:20:30", "-0800"},
        DateRow{"Pdt", "Tue, 3 Nov 2015 10:20:30 PDT", O, "2015-11-03 10:20:30", "-0700"},
        DateRow{"MilitaryZ", "Tue, 3 Nov 2015 10:20:30 Z", R, "2015-11-03 10:20:30", "-0000"},
        DateRow{"MilitaryLowerA", "Tue, 3 Nov 2015 10:20:30 a", O, "2015-11-03 10:20:30", "-0000"},
        DateRow{"NoMilitaryJ", "Tue, 3 Nov 2015 10:20:30 J", O, "2015-11-03 10:20:30", ""},
        DateRow{"NameRunningOn", "Tue, 3 Nov 2015 10:20:30 ESTX", O, "2015-11-03 10:20:30", ""},
        DateRow{"DigitsBeforeName", "Tue, 3 Nov 2015 10:20:30 -0500 EST", O, "2015-11-03 10:20:30", "-0500"},
        // Names without regard to case; years of two and three digits.
        DateRow{"LowerCaseMonth", "Tue, 3 nov 2015 10:20:30 +1100", O, "2015-11-03 10:20:30", "+1100"},
        DateRow{"UpperCaseNames", "TUE, 3 NOV 2015 10:20:30 +1100", O, "2015-11-03 10:20:30", "+1100"},
        DateRow{"TwoDigitYear97", "21 Nov 97 09:55:06 GMT", O, "1997-11-21 09:55:06", "+0000"},
        DateRow{"TwoDigitYear49", "Mon, 1 Mar 49 09:55:06 +0100", O, "2049-03-01 09:55:06", "+0100"},
        DateRow{"TwoDigitYear50", "Wed, 1 Mar 50 09:55:06 +0100", O, "1950-03-01 09:55:06", "+0100"},
        DateRow{"TwoDigitYear00", "Wed, 1 Mar 00 09:55:06 +0100", O, "2000-03-01 09:55:06", "+0100"},
        DateRow{"ThreeDigitYear", "Wed, 1 Mar 104 09:55:06 +0100", O, "2004-03-01 09:55:06", "+0100"},
        DateRow{"FiveDigitYear", "Wed, 1 Mar 20150 09:55:06 +0100", O,
                "Unsupported long date time format: \"Wed, 1 Mar 20150 09:55:06 +0100\"", ""},
        DateRow{"InvalidUtf8Around", "\xFF\xFETue, 3 Nov 2015 10:20:30 +0100 \xC3", O, "2015-11-03 10:20:30",
                "+0100"},
        // Still no date.
        DateRow{"OneDigitHour", "Tue, 3 Nov 2015 9:20:30 +1100", O,
                "Unsupported long date time format: \"Tue, 3 Nov 2015 9:20:30 +1100\"", ""},
        DateRow{"Empty", "", O, "Unsupported long date time format: \"\"", ""},
        DateRow{"UnknownMonth", "Tue, 3 Noe 2015 10:20:30 +1100", O, "Bad month value: Noe", ""},
        DateRow{"Year1899", "Sun, 31 Dec 1899 10:20:30 +1100", O, "Bad year value 1899. Our limits are 1900..2500.",
                ""},
        DateRow{"Year2501", "Sat, 1 Jan 2501 10:20:30 +1100", O, "Bad year value 2501. Our limits are 1900..2500.",
                ""},
        DateRow{"Year1900", "Mon, 1 Jan 1900 00:00:00 +0000", O, "1900-01-01 00:00:00", "+0000"},
        DateRow{"Feb30", "Mon, 30 Feb 2015 10:20:30 +1100", O, "Bad day value: 30 for year 2015 and month 2", ""},
        DateRow{"Feb29NotLeap", "29 Feb 2100 10:20:30 +1100", O, "Bad day value: 29 for year 2100 and month 2", ""},
        DateRow{"Day0", "Tue, 0 Nov 2015 10:20:30 +1100", O, "Bad day value: 0 for year 2015 and month 11", ""},
        DateRow{"Hour24", "Tue, 3 Nov 2015 24:00:00 +1100", O, "Invalid argument to time encode", ""},
        DateRow{"Second60", "Tue, 3 Nov 2015 10:20:60 +1100", O, "Invalid argument to time encode", ""}),
    [](const testing::TestParamInfo<DateRow>& info) { return std::string(info.param.name); });

struct ReceivedRow {
    const char* file;
    const char* expected;  // the date-time, or the start of the exception's message
    const char* offset;
};

class ReceivedTest : public testing::TestWithParam<ReceivedRow> {};

TEST_P(ReceivedTest, TakesTheDateAfterTheLastSemicolonThatHasOne)
{
    const ReceivedRow& row = GetParam();
    std::string offset = "unchanged";
    std::string result;
    try {
        result = Text(GetDateTimeFromReceived(Fixture(row.file), offset));
    } catch (const EConvertError& e) {
        // The message may go on to quote more of the header, so it is cut to the length of
        // expected. A date-time result is not cut, and there the comparison is exact.
        result = e.Message().substr(0, std::string_view(row.expected).size());
    }
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(offset, row.offset);
}

INSTANTIATE_TEST_SUITE_P(
    HeaderBlocks, ReceivedTest,
    testing::Values(ReceivedRow{"rfc5322-a4.txt", "1997-11-21 10:01:22", "-0600"},
                    ReceivedRow{"provider-folded.txt", "2015-11-03 10:20:29", "-0800"},
                    ReceivedRow{"exchange-offset-last.txt", "2015-11-03 10:20:30", "+1100"},
                    ReceivedRow{"relay-padded-day.txt", "2015-11-03 09:20:30", "+0530"},
                    ReceivedRow{"relay-gmt.txt", "2015-11-03 10:20:30", "+0000"},
                    ReceivedRow{"no-date.txt", "Unsupported received header format: Received: from a.example", ""},
                    ReceivedRow{"no-offset.txt", "Unsupported received header format: Received: from a.example", ""}),
    [](const testing::TestParamInfo<ReceivedRow>& info) {
        // Test names may hold only letters, digits and underscores, so the extension goes and
        // dashes turn into underscores: rfc5322-a4.txt runs as rfc5322_a4.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// The oldest hop's date counts; fields of other names after the hops, whatever dates they carry,
// do not ("X-Received:" merely ends in the name).
TEST(ReceivedHeader, TheOldestHopWinsAndOtherFieldsDoNotCount)
{
    // Each relay puts its field on top, so the last Received field is the oldest. Its 09:00 at
    // +1200 is 21:00 UTC on 2 November, while the first field's 10:00 at +0100 is 09:00 UTC on 3
    // November. Hour and offset both differ, so a wrong choice of field shows in both checks.
    const std::string two = "Received: from a by b; Tue, 3 Nov 2015 10:00:00 +0100\r\n"
                            "Received: from c by d; Tue, 3 Nov 2015 09:00:00 +1200\r\n"
                            "Subject: no semicolon here\r\n";
    // Each addition stands below the hops, where a search for the last date in the whole block
    // would find it. The last one has a semicolon but no date after it, and the empty one is the
    // plain case to compare with.
    for (const std::string after : {"", "X-Note: x; Wed, 4 Nov 2015 08:00:00 -0200\r\n",
                                    "X-Received: by 10.1.2.3 with SMTP id p2;\r\n Wed, 4 Nov 2015 08:00:00 -0700\r\n",
                                    "Content-Type: text/plain; charset=x, y z\r\n"}) {
        SCOPED_TRACE(after);
        std::string offset;
        EXPECT_EQ(Text(GetDateTimeFromReceived(two + after, offset)), "2015-11-03 09:00:00");
        EXPECT_EQ(offset, "+1200");
    }
}

// Where a case has two Received fields, the lower one reads 10:00 without a usable offset and the
// upper one 11:00 with a good one, so the expected hour alone tells which was taken.
TEST(ReceivedHeader, EveryShapeOfTheFieldCounts)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Received: by b; Tue, 3 Nov 2015 10:00:00 +0100", "2015-11-03 10:00:00"},
        {"Received: from a; Tue, 3 Nov 2015 10:00:00 +0100", "2015-11-03 10:00:00"},
        {"Received: from a by b; Tue, 3 Nov 2015 10:00:00 +0100\r\n", "2015-11-03 10:00:00"},
        // A date without a known offset ("-0000", a military letter) is passed over for an earlier one.
        {"Received: from a by b; Tue, 3 Nov 2015 11:00:00 +0100\r\n"
         "Received: (qmail 1234 invoked by uid 500); 3 Nov 2015 10:00:00 -0000\r\n",
         "2015-11-03 11:00:00"},
        {"Received: from a by b; Tue, 3 Nov 2015 11:00:00 +0100\r\nReceived: by c; 3 Nov 2015 10:00:00 Z\r\n",
         "2015-11-03 11:00:00"},
        {"received: with local; tue, 3 nov 15 10:00 +0100 (CET)", "2015-11-03 10:00:00"},
        // Blanks before the colon (obsolete syntax) and a folded field.
        {"Subject: x\r\nReceived  : by b;\r\n\tTue, 3 Nov 2015 10:00:00 +0100\r\n", "2015-11-03 10:00:00"},
        // An offset that does not exist is no known offset either.
        {"Received: from a by b; Tue, 3 Nov 2015 11:00:00 +0100\r\nReceived: by c; 3 Nov 2015 10:00:00 +9959\r\n",
         "2015-11-03 11:00:00"},
        {"Received: from a by b; Tue, 3 Nov 2015 11:00:00 +0100\r\nReceived: by c; 3 Nov 2015 10:00:00 -1400\r\n",
         "2015-11-03 11:00:00"},
    };
    for (const auto& c : cases) {
        std::string offset;
        EXPECT_EQ(Text(GetDateTimeFromReceived(c.text, offset)), c.expected) << c.text;
    }
    std::string offset;
    EXPECT_THROW(GetDateTimeFromReceived("Received: by b with SMTP id 12", offset), EConvertError);
    // LongDateStrToDateTime accepts "-0000", but here it counts as an unknown offset. With no
    // other field to turn to, as the qmail case above has, the call fails.
    EXPECT_THROW(GetDateTimeFromReceived("Received: by b; 3 Nov 2015 10:00:00 -0000\r\n", offset), EConvertError);
    EXPECT_THROW(GetDateTimeFromReceived("X-Received: by b; 3 Nov 2015 10:00:00 +0100\r\n", offset), EConvertError);
}

// Sender-written headers are outside input: large hostile blocks are refused with the usual error,
// and the engine's limits (not the size) decide how long that takes.
TEST(ReceivedHeader, HostileBlocksFailWithTheUsualError)
{
    std::string offset;
    std::vector<std::string> hostile;
    hostile.push_back("Received: from " + std::string(100 * 1024, ' '));
    // Thousands of field starts, each with a semicolon and a date that stops after the month, so
    // every one is a near miss.
    std::string manyFroms;
    while (manyFroms.size() < 100 * 1024)
        manyFroms += "Received: from by ; 1 Nov ";
    hostile.push_back(manyFroms);
    // Here the dates are complete but for the offset. Both parsers need one: a Received date
    // without it does not count, and ldttEMailReceivedHeader refuses it.
    std::string semicolons = "Received: from a by b ";
    while (semicolons.size() < 100 * 1024)
        semicolons += ";  3 Nov 2015 10:20";
    hostile.push_back(semicolons);
    for (const std::string& text : hostile) {
        try {
            GetDateTimeFromReceived(text, offset);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message().rfind("Unsupported received header format: Received: from ", 0), 0u);
        }
        EXPECT_THROW(LongDateStrToDateTime(text, ldttEMailReceivedHeader, offset), EConvertError);
    }
}

// Unfolding removes the line break and keeps the blank after it, while blanks at the end of the
// field are dropped. Names match without regard to case, and only blanks may stand before the
// colon: "Dates:", "Date" without a colon and "Date x:" give no field. A line that starts with a
// blank belongs to the field above it, even when it reads like a field itself.
TEST(HeaderFields, FieldsByTheirWholeNameUnfolded)
{
    const struct {
        const char* headers;
        const char* name;
        std::vector<std::string> texts;
    } cases[] = {
        {"Date: a\r\nX-Date: b\r\ndate : c\r\nDATE\t: d", "Date", {"Date: a", "date : c", "DATE\t: d"}},
        {"Received: a;\r\n\tb \r\nSubject: s\r\nReceived:c", "Received", {"Received: a;\tb", "Received:c"}},
        {"Dates: a\r\nDate\r\nDate x: b", "Date", {}},
        {"Subject: x\r\n Date: a continuation line", "Date", {}},
        {"From: x\nDate: a\n b\n", "Date", {"Date: a b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        std::vector<std::string> texts;
        for (const THeaderField& field : HeaderFields(c.headers, c.name)) texts.push_back(field.Text);
        EXPECT_EQ(texts, c.texts);
    }
    // Body is what follows the colon with its leading blanks kept, so a caller that wants none has
    // to strip them.
    EXPECT_EQ(HeaderFields("date  :  Tue\r\n", "Date").front().Body(), "  Tue");
}

// Each comment becomes one blank, whatever its length, so the words on either side stay apart: a
// blank, the comment and a blank give three blanks between a and b. Nested comments and an escaped
// parenthesis do not end the outer one, parentheses in a quoted string are text, and an unclosed
// comment runs to the end.
TEST(HeaderFields, CommentsBecomeBlanks)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Fri, 21 Nov 1997 09(comment):55:06 -0600", "Fri, 21 Nov 1997 09 :55:06 -0600"},
        {"a (outer (inner) \\) still) b", "a   b"},
        {"\"(quoted)\" (c)", "\"(quoted)\"  "},
        {"a (unclosed", "a  "},
        {"no comment", "no comment"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutComments(c.text), c.expected) << c.text;
}

TEST(RegularExpression, CompileErrorsCarryTheLibraryText)
{
    try {
        // The group is never closed, so the constructor throws and no object with an unusable
        // pattern comes to exist.
        RegularExpression("([a-z]", RegularExpression::Caseless);
        FAIL();
    } catch (const ERegularExpressionError& e) {
        EXPECT_EQ(e.Message(), "missing closing parenthesis");
    }
}

TEST(RegularExpression, ALimitStopsCatastrophicBacktracking)
{
    // The 60 letters can be split into parts of one and two in about 2.5 trillion ways, and the
    // "!" makes the $ fail after each of them. Without a limit, plain backtracking would try them
    // all before it could answer.
    RegularExpression nested("^(a|aa)+$", 0);
    EXPECT_FALSE(nested.Search(std::string(60, 'a') + "!"));
    // A search that gave up returns no match just like one that finished, so this flag is what
    // tells them apart. It is static and a later search resets it, as the last check shows, so it
    // must be read before the next one.
    EXPECT_TRUE(RegularExpression::LastSearchHitLimit());
    auto match = nested.Search("aaa");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group(0), "aaa");
    EXPECT_FALSE(RegularExpression::LastSearchHitLimit());
}

}  // namespace
}  // namespace kelvara
