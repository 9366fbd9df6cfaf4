// The add-in's error path: log entry, bug report file and message box, on real files in a temporary root.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonOLK/ErrorReporting.h"
#include "CommonUtils/CommonUtils.h"
#include "platform/CrashReport.h"
#include "platform/Exception.h"
#include "support/LoggingFixture.h"
#include "support/RecordingDialogs.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

class ErrorReportingTest : public test::LoggingTestBase {
protected:
    fs::path dataFolder() { return root() / "home/.local/share/Quorvane/Kelvara"; }
    // The tests expect the fixed time 2015-10-21 15:45:07 in the name; the suffix goes before the
    // extension, as in "bugreport_2015-10-21_15-45-07 (2).txt".
    fs::path reportName(const std::string& suffix = {})
    {
        return "bugreport_2015-10-21_15-45-07" + suffix + ".txt";
    }
    // Collects names with a leading dot as well, so a hidden file left beside a report fails the
    // tests that expect an exact list. A folder that does not exist counts as holding none.
    // Directory order is unspecified, so a test with several reports must compare without order.
    std::vector<fs::path> reportsIn(const fs::path& folder)
    {
        std::vector<fs::path> found;
        if (!fs::exists(folder)) return found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("bugreport", 0) == 0 ||
                entry.path().filename().string().rfind(".bugreport", 0) == 0)
                found.push_back(entry.path().filename());
        return found;
    }

    test::InstalledRecordingDialogs dialogs;
};

TEST_F(ErrorReportingTest, AnAbortLeavesNoTrace)
{
    TLogger::GetLogger();
    // Read after the logger exists, so that lines its creation may write do not look like a trace
    // of the abort.
    const auto before = test::ReadLines(defaultLog());
    const EAbort abort("Operation aborted");
    ReportError(&abort, "clicking");
    EXPECT_EQ(test::ReadLines(defaultLog()), before);
    EXPECT_THAT(reportsIn(dataFolder()), IsEmpty());
    EXPECT_THAT(dialogs.shown, IsEmpty());
}

TEST_F(ErrorReportingTest, OnTheMainThreadTheReportNamesItsFileAndTheLog)
{
    // The error is built but never thrown. The report still has the stack where it was raised, so
    // that stack is taken when the object is constructed, which is why this test's own name can be
    // found in it.
    const EConvertError error("'x' is not a valid integer value");
    ReportError(&error, "opening help file: /opt/kvr.chm");

    const std::string report = (dataFolder() / reportName()).string();
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_EQ(dialogs.shown[0].caption, "Lintrove Logged Error " + GetAppTitleVersion());
    EXPECT_EQ(dialogs.shown[0].type, mtError);
    EXPECT_EQ(dialogs.shown[0].buttons, mbOK);
    EXPECT_EQ(dialogs.shown[0].text,
              "(MainThread)\r\nopening help file: /opt/kvr.chm EConvertError: 'x' is not a valid integer value"
              "\r\nBugreport saved to: " + report +
              "\r\nInformation logged to file: " + defaultLog().string());
    // The message text already names the exception, and the log adds class and message once more.
    // The line break inside the text is followed by a tab in the log, which keeps the second line
    // part of the entry.
    EXPECT_THAT(loggedMessages("(MainThread)"),
                ElementsAre("(MainThread)\r\n\topening help file: /opt/kvr.chm EConvertError: 'x' is not a "
                            "valid integer value EConvertError 'x' is not a valid integer value"));

    const std::string text = test::ReadFile(report);
    EXPECT_THAT(text, HasSubstr("date/time          : 2015-10-21 15:45:07\r\n"));
    EXPECT_THAT(text, HasSubstr("program            : " + GetAppTitleVersion() + "\r\n"));
    EXPECT_THAT(text, HasSubstr("exception class    : EConvertError\r\n"));
    EXPECT_THAT(text, HasSubstr("exception message  : 'x' is not a valid integer value\r\n"));
    EXPECT_THAT(text, HasSubstr(" (main thread)\r\n"));
    EXPECT_THAT(text, HasSubstr("operating system   : Linux "));
    // Modules are listed by file name alone; the next check makes sure that no folder comes with
    // it.
    EXPECT_THAT(text, HasSubstr("\r\nlibc.so.6\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("/libc.so.6")));
    // Raised here, so the stack where it was raised names this test.
    EXPECT_THAT(text, HasSubstr("stack where the exception was raised:\r\n"));
    EXPECT_THAT(text, HasSubstr("OnTheMainThreadTheReportNamesItsFileAndTheLog"));
}

TEST_F(ErrorReportingTest, FromAWorkerThreadTheMessageSaysSo)
{
    // Joining before the checks means that the worker has finished with the dialogs and the report
    // before this thread reads them.
    std::thread([] {
        const std::runtime_error error("worker failed");
        ReportError(&error, "checking");
    }).join();
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_THAT(dialogs.shown[0].text, StartsWith("(NOT MainThread)\r\nchecking std::runtime_error: worker failed\r\n"));
    const std::string text = test::ReadFile(dataFolder() / reportName());
    EXPECT_THAT(text, HasSubstr(" (not the main thread)\r\n"));
    EXPECT_THAT(text, HasSubstr("exception class    : std::runtime_error\r\n"));
    // A standard exception carries no stack of its own, so the report can give only the place
    // where it was caught.
    EXPECT_THAT(text, HasSubstr("stack where the exception was caught:\r\n"));
}

TEST_F(ErrorReportingTest, ReportsOfOneSecondKeepEachOther)
{
    const EConvertError first("first"), second("second"), third("third");
    // All three reports fall in the same second and would share one name, so the second and third
    // take " (2)" and " (3)" instead of overwriting the first.
    ReportError(&first, "a");
    ReportError(&second, "b");
    ReportError(&third, "c");
    EXPECT_THAT(reportsIn(dataFolder()), UnorderedElementsAre(reportName(), reportName(" (2)"), reportName(" (3)")));
    EXPECT_THAT(test::ReadFile(dataFolder() / reportName()), HasSubstr("exception message  : first\r\n"));
    EXPECT_THAT(test::ReadFile(dataFolder() / reportName(" (3)")), HasSubstr("exception message  : third\r\n"));
    ASSERT_THAT(dialogs.shown, SizeIs(3));
    EXPECT_THAT(dialogs.shown[1].text, HasSubstr("Bugreport saved to: " + (dataFolder() / reportName(" (2)")).string()));
}

TEST_F(ErrorReportingTest, AnUnwritableDataFolderSendsTheReportToThePrivateTemp)
{
    env().set("LOCALAPPDATA", root().unwritablePath("data").string());
    const EConvertError error("bad");
    ReportError(&error, "saving");

    const fs::path temp = root() / "home/.cache/kelvara-temp";
    EXPECT_THAT(reportsIn(temp), ElementsAre(reportName()));
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("\r\nBugreport saved to: " + (temp / reportName()).string() + "\r\n"));
    // The logger is asked for its file because the default log's place cannot be assumed once the
    // data folder is unwritable.
    const std::string critical = test::ReadFile(TLogger::GetLogger()->LogFile());
    EXPECT_THAT(critical, HasSubstr("Error saving bugreport to: " + root().unwritablePath("data").string()));
    EXPECT_THAT(critical, HasSubstr("   fall-back succeeded !!"));
}

TEST_F(ErrorReportingTest, WithNoFolderToSaveInTheMessageIsStillShown)
{
    // Every fallback must be closed: with only the data folder blocked, the report goes to the
    // cache folder, as the test above shows.
    env().set("LOCALAPPDATA", root().unwritablePath("data").string());
    env().set("XDG_CACHE_HOME", root().unwritablePath("cache").string());
    env().set("TMPDIR", root().unwritablePath("tmp").string());
    const EConvertError error("bad");
    ReportError(&error, "saving");
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_THAT(dialogs.shown[0].text, StartsWith("(MainThread)\r\nsaving EConvertError: bad\r\nInformation logged to file: "));
    EXPECT_THAT(dialogs.shown[0].text, Not(HasSubstr("Bugreport")));
}

TEST_F(ErrorReportingTest, WithoutAnExceptionTheTextIsLoggedAndShown)
{
    // With no exception to describe there is no report file, and the caption drops the word
    // "Logged", although the text is still logged.
    ReportError(nullptr, "No mail item selected");
    EXPECT_THAT(loggedMessages("No mail item"), ElementsAre("No mail item selected"));
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_EQ(dialogs.shown[0].caption, "Lintrove Error " + GetAppTitleVersion());
    EXPECT_EQ(dialogs.shown[0].text, "No mail item selected");
    EXPECT_THAT(reportsIn(dataFolder()), IsEmpty());
}

TEST_F(ErrorReportingTest, AFailingMessageBoxDoesNotEscape)
{
    // The exception leaves the dialog call inside ReportError, so both ways through it, with and
    // without an error object, must catch it.
    dialogs.onShow = [] { throw std::runtime_error("no display"); };
    const EConvertError error("bad");
    EXPECT_NO_THROW(ReportError(&error, "x"));
    EXPECT_NO_THROW(ReportError(nullptr, "x"));
}

TEST_F(ErrorReportingTest, TheReportersOwnFileLiesInTheTempFolder)
{
    // Clearing the path first makes sure that the value checked below was set by
    // InitializeErrorReportingUnit and not by earlier code.
    platform::SetBugReportFile({});
    InitializeErrorReportingUnit();
    EXPECT_EQ(platform::BugReportFile(), (root() / "temp/bugreport.txt").string());
}

}  // namespace
}  // namespace kelvara
