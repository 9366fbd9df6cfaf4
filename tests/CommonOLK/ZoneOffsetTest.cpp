/*
 * Checks that a signed hour-and-minute offset turns UTC into local time and back, that malformed
 * offsets raise a conversion error, and that NowUTC follows the replaceable clock.
 */
#include "CommonOLK/ZoneOffset.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

// Comparing texts to the second keeps tiny floating-point differences out of the round trip. In
// this format "nn" is minutes, since "mm" is months.
std::string Text(TDateTime value)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

TEST(ZoneOffset, ApplyAndRemoveAcrossMidnightAndYearEnd)
{
    struct Row {
        TDateTime utc;
        const char* offset;
        const char* local;
    };
    // The rows carry over midnight, the year end and the leap day: 20:15 on 28 February 2016 plus
    // 13:45 makes 34:00, which is 10:00 on the 29th.
    const Row rows[] = {
        {EncodeDateTime(2014, 7, 1, 12, 0, 0, 0), "+0530", "2014-07-01 17:30:00"},
        {EncodeDateTime(2014, 7, 1, 12, 0, 0, 0), "-0500", "2014-07-01 07:00:00"},
        {EncodeDateTime(2014, 12, 31, 22, 0, 0, 0), "+0530", "2015-01-01 03:30:00"},
        {EncodeDateTime(2015, 1, 1, 1, 0, 0, 0), "-0500", "2014-12-31 20:00:00"},
        {EncodeDateTime(2015, 1, 1, 0, 0, 0, 0), "-0000", "2015-01-01 00:00:00"},
        {EncodeDateTime(2016, 2, 28, 20, 15, 0, 0), "+1345", "2016-02-29 10:00:00"},
        {EncodeDateTime(2016, 3, 1, 2, 0, 0, 0), "-1100", "2016-02-29 15:00:00"},
    };
    for (const Row& row : rows) {
        TDateTime local = ApplyZoneOffset(row.utc, row.offset);
        EXPECT_EQ(Text(local), row.local) << row.offset;
        EXPECT_EQ(Text(RemoveZoneOffset(local, row.offset)), Text(row.utc)) << row.offset;
    }
}

TEST(ZoneOffset, TextsThatAreNoOffsetFailInTheIntegerConversion)
{
    struct Row {
        const char* offset;
        const char* message;
    };
    // The message quotes the piece that did not convert: "0a" is the hour pair of "+0a30", while
    // "+05" ends before its minutes and leaves an empty text.
    for (const Row& row : {Row{"+05", "'' is not a valid integer value"},
                           Row{"+0a30", "'0a' is not a valid integer value"},
                           Row{"", "'' is not a valid integer value"}}) {
        try {
            ApplyZoneOffset(0, row.offset);
            ADD_FAILURE() << row.offset;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), row.message);
        }
    }
}

TEST(ZoneOffset, NowUTCReadsTheClock)
{
    // The 456 milliseconds show that the clock's value comes back without being cut to seconds.
    TDateTime fixed = EncodeDateTime(2015, 11, 3, 10, 20, 30, 456);
    test::ScopedFixedClock clock(fixed);
    EXPECT_EQ(NowUTC(), fixed);
}

}  // namespace
}  // namespace kelvara
