// Date errors quote sender-written headers; logged, they must stay one entry of bounded size.
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "CommonOLK/EMailDate.h"
#include "platform/Exception.h"
#include "support/LoggingFixture.h"

namespace kelvara {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class DateErrorLogTest : public test::LoggingTestBase {};

TEST_F(DateErrorLogTest, ForgedEntryInAHeaderStaysInsideItsOwnEntry)
{
    // The line break after the date tries to start a fresh log line that looks like a real error
    // entry, and the break at the end adds a third line to the quoted text.
    const std::string header =
        "Tue, 3 Nov 2015\r\nError [01/01/2026 00:00:00:000] :  (ThreadID:1) FAKE ENTRY\r\n";
    // The logger is fetched before the lines are counted, so whatever its creation writes falls
    // into before, and lines[before] is the first line of this entry.
    TLogger::GetLogger();
    const auto before = test::ReadLines(defaultLog()).size();
    std::string offset;
    try {
        LongDateStrToDateTime(header, ldttOutlook, offset);
        FAIL() << "accepted";
    } catch (const EConvertError& e) {
        LogError(lvError, "Cannot read the sender's date", e);
    }
    const auto lines = test::ReadLines(defaultLog());
    ASSERT_GT(lines.size(), before);
    // The header's lines continue the entry, each behind a tab, so none can pass for an entry.
    ASSERT_GT(lines.size(), before + 3);
    EXPECT_EQ(lines[before],
              Entry("Error", "Cannot read the sender's date EConvertError Unsupported long date time format: "
                             "\"Tue, 3 Nov 2015"));
    EXPECT_EQ(lines[before + 1], "\tError [01/01/2026 00:00:00:000] :  (ThreadID:1) FAKE ENTRY");
    // The header's closing line break leaves only the message's closing quote for the third line.
    EXPECT_EQ(lines[before + 2], "\t\"");
    EXPECT_EQ(lines[before + 3], "Stack trace follows:");
    // The search starts after the one line that may hold the forged text, so a second copy further
    // down fails the test.
    for (std::size_t i = before + 2; i < lines.size(); ++i) {
        EXPECT_THAT(lines[i], Not(HasSubstr("FAKE ENTRY"))) << "line " << i;
    }
}

TEST_F(DateErrorLogTest, LongHeadersAreQuotedShortWithTheirLength)
{
    const std::string header(100 * 1024, 'x');
    std::string offset;
    // The quote stops at 200 characters. "Received: from " takes 15 of them, which leaves 185 for
    // the x's, and the stated length is that of the whole input, 102400 + 15 = 102415.
    const struct {
        const char* name;
        std::function<void()> parse;
        std::string expected;
    } rows[] = {
        {"date", [&] { LongDateStrToDateTime(header, ldttOutlook, offset); },
         "Unsupported long date time format: \"" + std::string(200, 'x') + "... (102400 bytes)\""},
        {"received", [&] { GetDateTimeFromReceived("Received: from " + header, offset); },
         "Unsupported received header format: Received: from " + std::string(185, 'x') + "... (102415 bytes)"},
    };
    for (const auto& row : rows) {
        try {
            row.parse();
            ADD_FAILURE() << row.name << " accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), row.expected) << row.name;
            EXPECT_LT(e.Message().size(), 270u) << row.name;
        }
    }
}

}  // namespace
}  // namespace kelvara
