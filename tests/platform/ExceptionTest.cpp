/*
 * Checks what an exception carries to its handler: message, class name, stack trace and, for
 * assertions, the source position. Some expected texts hold this file's name and line numbers, so
 * renaming the file or moving lines can break them.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace kelvara {
namespace {

KELVARA_EXCEPTION(ETestError, EConvertError);

// Without noinline the call could be merged into the test body, and the trace would lack this
// function's name.
[[gnu::noinline]] void RaiseFromHere()
{
    throw ETestError("broken");
}

TEST(Exception, CarriesMessageClassNameAndTrace)
{
    try {
        RaiseFromHere();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "broken");
        EXPECT_EQ(e.Message(), "broken");
        EXPECT_STREQ(e.ClassName(), "ETestError");
        EXPECT_EQ(ExceptionClassName(e), "ETestError");
        const std::string trace = e.StackTrace();
        EXPECT_NE(trace.find("RaiseFromHere"), std::string::npos) << trace;
#if KELVARA_HAS_DEBUG_INFO
        // File and line positions can be resolved only when debug information is present.
        EXPECT_NE(trace.find("ExceptionTest.cpp:"), std::string::npos) << trace;
#endif
    }
}

TEST(Exception, HelpersPrefixTheirTexts)
{
    try {
        RaiseProgrammingError("row index out of range");
    } catch (const EProgrammingError& e) {
        EXPECT_STREQ(e.what(), "PROGRAMMING ERROR: row index out of range");
        EXPECT_STREQ(e.ClassName(), "EProgrammingError");
    }
    try {
        RaiseNotImplemented();
    } catch (const ENotImplemented& e) {
        EXPECT_STREQ(e.what(), "Not implemented: ");
    }
    try {
        RaiseNotImplemented("smBinary");
    } catch (const ENotImplemented& e) {
        EXPECT_STREQ(e.what(), "Not implemented: smBinary");
    }
}

TEST(Exception, AssertionsCarryTheSourcePosition)
{
    EXPECT_NO_THROW(KELVARA_ASSERT(1 + 1 == 2, "arithmetic"));
    // The assertion must stay exactly two lines below this one; a line inserted between them makes
    // the expected number wrong.
    const int line = __LINE__ + 2;
    try {
        KELVARA_ASSERT(false, "element <settings> expected");
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "element <settings> expected (ExceptionTest.cpp, line " + std::to_string(line) + ")");
    }
    try {
        KELVARA_ASSERT(false, "");
    } catch (const EAssertionFailed& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(e.Message().rfind("Assertion failure (ExceptionTest.cpp, line ", 0), 0u) << e.Message();
    }
}

TEST(Exception, ClassNameOfForeignExceptions)
{
    EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "std::runtime_error");
    // Copying into the base type slices off the derived part, but the message must survive.
    const Exception copy = EConvertError("copied");
    EXPECT_STREQ(copy.what(), "copied");
}

}  // namespace
}  // namespace kelvara
