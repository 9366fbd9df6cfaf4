/*
 * Checks the small text helpers, the abort exception and the platform name with fixed inputs and
 * exact results.
 */
#include "CommonUtils/CommonUtils.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(CommonUtils, TrimQuoteChar)
{
    struct Row {
        const char* in;
        const char* out;
    };
    // At most one quote goes from each end, so three quotes leave one, and a lone quote gives an
    // empty text. A quote at just one end is removed too.
    for (const Row& row : {Row{"\"abc\"", "abc"}, Row{"\"", ""}, Row{"\"abc", "abc"}, Row{"abc\"", "abc"},
                           Row{"\"\"\"", "\""}, Row{"abc", "abc"}, Row{"", ""}})
        EXPECT_EQ(TrimQuoteChar(row.in, '"'), row.out) << row.in;
}

TEST(CommonUtils, IndexOfText)
{
    // An entry matches when it contains the text anywhere, and the lowest matching index wins:
    // ignoring case, "languages" fits entries 1 and 2 and gives 1. With case respected,
    // "LANGUAGES" skips entry 1 and gives 2.
    const std::vector<std::string> list = {"/opt/kelvapp/bin", "/home/me/Documents/Quorvane/Languages/de.ini",
                                           "/other/LANGUAGES"};
    EXPECT_EQ(IndexOfText(list, "Languages", true), 1);
    EXPECT_EQ(IndexOfText(list, "Languages", false), 1);
    EXPECT_EQ(IndexOfText(list, "languages", true), -1);
    EXPECT_EQ(IndexOfText(list, "languages", false), 1);
    EXPECT_EQ(IndexOfText(list, "LANGUAGES", true), 2);
    EXPECT_EQ(IndexOfText({"Straße"}, "STRASSE", false), 0);  // the locale's upper-case mapping
    EXPECT_EQ(IndexOfText({}, "x", false), -1);
}

TEST(CommonUtils, RaisingHelpersAndPlatformName)
{
    try {
        RaiseAbortWithMessage("by the user");
        FAIL();
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message(), "Operation aborted by the user");
    }
    EXPECT_EQ(GetPlatformName(), "x64");
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    EXPECT_FALSE(IsDebugging());
}

}  // namespace
}  // namespace kelvara
