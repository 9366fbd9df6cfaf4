/*
 * Exercises the logging routines against real files below a temporary root: the main log, and the
 * CSV error log that LogError writes as well. A test that needs a running unit starts it through
 * initUnit, which also records that TearDown has something to finalise. The test then logs, reads
 * the files back and compares lines with Entry texts or with rows that begin with CsvStamp. Hooks,
 * level and parameters belong to the whole process, so a test sets them before initUnit when
 * start-up has to see them. Later tests add child processes and a file size limit to check that
 * rows stay whole.
 */
#include "Common/Logging.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/LogManager.h"
#include "support/FullDisk.h"
#include "support/LoggingFixture.h"
#include "platform/Paths.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/OleException.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ReadLines;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Expected rows spell this one moment, so they match only while the logger's clock stands still at
// it.
constexpr const char* CsvStamp = "2015-10-21 15:45:07";

class LoggingTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        test::LoggingTestBase::SetUp();
        // The helper hands back the default company hook and on its way sets the product name to
        // Kelvara, so this one line settles both names that a test starts with.
        GetCompanyNameProc = DataFileLocatorDefaultCompany();
        // Otherwise the switches given to the test runner itself would be what start-up reads.
        platform::SetParamList({});
    }

    void TearDown() override
    {
        // The unit is finalised first, while the parameters and whatever the base fixture set up
        // are still in place.
        if (unitInitialised_) {
            FinalizeLoggingUnit();
        }
        platform::ResetParamList();
        test::LoggingTestBase::TearDown();
    }

    // The company hook as the data-folder unit leaves it, so that the facade installs its own.
    static TGetNameProc DataFileLocatorDefaultCompany()
    {
        // Has to run before the product hook is assigned below, because it puts that hook back to
        // its default too; WithoutAProductNameTheApplicationBaseNameIsUsed calls it again for just
        // that effect.
        DataFileLocatorInitialization();
        const TGetNameProc company = GetCompanyNameProc;
        GetProductNameProc = [] { return std::string("Kelvara"); };
        return company;
    }

    // May be called again after FinalizeLoggingUnit, as FinalisationLines does.
    void initUnit(std::vector<std::string> params = {})
    {
        // Start-up takes its switches from this list, so the list has to be filled before the unit
        // is initialised.
        platform::SetParamList(std::move(params));
        InitializeLoggingUnit();
        unitInitialised_ = true;
    }

    // The error log's place until a test replaces GetErrorLogFileNameProc. Starting the unit does
    // not create the file; the first LogError does.
    fs::path csvFile() { return tempFolder() / "quorvane.log"; }

    // Reads the main log without the lines that a change of level adds, so that tests can count
    // positions whether or not they call SetLogLevel. Start-up lines and stack trace lines are
    // still in the result.
    std::vector<std::string> entries()
    {
        auto lines = ReadLines(defaultLog());
        std::vector<std::string> result;
        for (auto& line : lines) {
            if (line.find("Changed log level") == std::string::npos) {
                result.push_back(line);
            }
        }
        return result;
    }

private:
    // Set only after InitializeLoggingUnit has returned. A start-up that throws leaves it false,
    // and TearDown then finalises nothing.
    bool unitInitialised_ = false;
};

TEST_F(LoggingTest, LevelMappingAndCsvTexts)
{
    // lvNone and lvLogNothing share the CSV name "**" but not the level: the first maps to llNone,
    // the second to llDebug, so the second shows in the main log only when debug entries do.
    const std::tuple<TLevels, TLogLevel, const char*> table[] = {
        {lvNone, llNone, "**"},        {lvDebug, llDebug, "Debug"}, {lvInfo, llInfo, "Info"},
        {lvWarning, llWarn, "Warning"}, {lvError, llError, "Error"}, {lvLogNothing, llDebug, "**"}};
    for (const auto& [level, logLevel, name] : table) {
        EXPECT_EQ(LevelToLogLevel(level), logLevel);
        EXPECT_EQ(LevelName(level), name);
    }
    // The 999 milliseconds are dropped, not rounded: 15:45:07.999 stays at second 07.
    EXPECT_EQ(FormatLogTimestamp(EncodeDateTime(2015, 10, 21, 15, 45, 7, 999)), CsvStamp);
    // The time separator is the user's (here Finnish); the date keeps its sortable form.
    const TFormatSettings saved = FormatSettings();
    // The format settings are shared by the process; the saved copy is put back below so that
    // later tests see the usual separators.
    FormatSettings() = FormatSettingsOfLocale("%d.%m.%Y", "%H.%M.%S");
    EXPECT_EQ(FormatLogTimestamp(EncodeDateTime(2015, 10, 21, 15, 45, 7, 999)), "2015-10-21 15.45.07");
    FormatSettings() = saved;
}

TEST_F(LoggingTest, UnitInitialisationInstallsHooksAndWritesTheStartUpLines)
{
    initUnit();
    EXPECT_EQ(GetCompanyNameProc(), "Quorvane");
    EXPECT_EQ(GetProductNameProc(), "Kelvara") << "a product name set before stays";
    EXPECT_EQ(GetErrorLogFileNameProc(), csvFile().string());
    const std::string program = ExtractFileName(GetModuleLongName());
    EXPECT_EQ(GetAppDisplayNameProc(), program);

    const auto lines = ReadLines(defaultLog());
    // Start-up writes exactly eight lines. FacadeRoutinesAndLevels skips the same number to reach
    // its own entries, so a new start-up line has to be counted in both places.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_THAT(lines[0], StartsWith(Entry("Info", "ProjectAppDir = ")));
    EXPECT_EQ(lines[4], Entry("Info", "starting up. Checking parameters..."));
    EXPECT_EQ(lines[5], Entry("Info", "Logging system is up and running for " + program + " x64"));
    EXPECT_EQ(lines[6], Entry("Info", "MadExcept in Common package is: enabled"));
    EXPECT_EQ(lines[7], Entry("None", "Current loglevel is: Info"));
}

TEST_F(LoggingTest, WithoutAProductNameTheApplicationBaseNameIsUsed)
{
    // Drops the product name that SetUp installed. With none set, the unit falls back to the
    // program's file name without its extension.
    DataFileLocatorInitialization();
    initUnit();
    EXPECT_EQ(GetProductNameProc(), ChangeFileExt(ExtractFileName(GetModuleLongName()), ""));
}

// One start of the unit: the level in force before it, the switches on the command line, and the
// level expected after it.
struct SwitchCase {
    const char* name;
    TLogLevel before;
    std::vector<std::string> params;
    TLogLevel after;
};

class LoggingSwitchTest : public LoggingTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LoggingSwitchTest, SetsTheProcessLevel)
{
    const SwitchCase& c = GetParam();
    // The level before the unit starts is set directly: SetLogLevel itself would start the logger.
    if (c.before != llInfo) {
        TLogger::GetLogger();
        SetLogLevel(c.before);
    }
    // The level under test is decided in here, from the switches and the level already in force.
    initUnit(c.params);
    EXPECT_EQ(GetLogLevel(), c.after);
}

// The rows fix the precedence. "-debug" raises the level to llDebug but does not lower
// llFullDebug. An explicit "-loglevel=" beats "-debug" even when "-debug" comes after it, and of
// two "-loglevel=" switches the later one counts: error, then warn, gives llWarn. A switch needs
// "-" or "/" in front, its case does not matter, and "-debugging" is not read as "-debug".
INSTANTIATE_TEST_SUITE_P(
    Switches, LoggingSwitchTest,
    ::testing::Values(SwitchCase{"none", llInfo, {}, llInfo},
                      SwitchCase{"LoglevelUpper", llInfo, {"-LOGLEVEL=Debug"}, llDebug},
                      SwitchCase{"LoglevelSlash", llInfo, {"/loglevel=debug"}, llDebug},
                      SwitchCase{"Debug", llInfo, {"-debug"}, llDebug},
                      SwitchCase{"DebugSlashUpper", llInfo, {"/DEBUG"}, llDebug},
                      SwitchCase{"DebugKeepsFullDebug", llFullDebug, {"-debug"}, llFullDebug},
                      SwitchCase{"DebugNotAPrefix", llInfo, {"-debugging"}, llInfo},
                      SwitchCase{"LaterWins", llInfo, {"-loglevel=error", "/loglevel=warn"}, llWarn},
                      SwitchCase{"LoglevelOverDebug", llInfo, {"-loglevel=error", "-debug"}, llError},
                      SwitchCase{"NoPrefix", llInfo, {"loglevel=debug"}, llInfo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoggingTest, InvalidLogLevelSwitchStopsStartUp)
{
    // With nothing after the equals sign, the level name that is looked up is the bare prefix
    // "ll", which is what the message quotes.
    platform::SetParamList({"-loglevel="});
    try {
        InitializeLoggingUnit();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "LogLevel name \"ll\" is not valid.");
    }
}

TEST_F(LoggingTest, FacadeRoutinesAndLevels)
{
    initUnit();
    Log("none always", lvNone);
    // lvLogNothing maps to llDebug, so this entry is dropped at the info level, while the same
    // call after SetLogLevel(llDebug) is written.
    Log("nothing hidden at info", lvLogNothing);
    LogInfo("info");
    LogFmt("%s=%d", {"answer", 42}, lvWarning);
    LogFmt("debug %d", {1}, lvDebug);
    SetLogLevel(llDebug);
    Log("nothing shown at debug", lvLogNothing);
    // The third argument asks for a stack trace, which follows the entry on lines of its own.
    Log("traced", lvInfo, true);

    const auto lines = entries();
    // Eight start-up lines and five entries make 13. The trace of the last entry adds more, hence
    // a lower bound and a window from 8 to 13 instead of an exact size.
    ASSERT_GE(lines.size(), 13u);
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 8, lines.begin() + 13),
                ElementsAre(Entry("None", "none always"), Entry("Info", "info"), Entry("Warn", "answer=42"),
                            Entry("Debug", "nothing shown at debug"), Entry("Info", "traced")));
    EXPECT_THAT(ReadFile(defaultLog()), HasSubstr("traced\r\n#0 "));
}

TEST_F(LoggingTest, CallingPlaceNamesTheFacadesCaller)
{
    initUnit();
    TLogger::GetLogger()->FLogCallingPlace = true;
    // Counts on the four calls standing directly below, one per line. A line put between them
    // shifts the numbers the loop expects.
    const int line = __LINE__ + 1;
    LogInfo("a");
    Log("b");
    LogFmt("%s", {"c"});
    LogError(lvError, "d");
    // The setting sits on the shared logger and would otherwise put a place in front of the
    // entries of later tests.
    TLogger::GetLogger()->FLogCallingPlace = false;
    const auto lines = entries();
    ASSERT_GE(lines.size(), 4u);
    // The last four entries are the four calls in order, so entry i has to name source line "line
    // + i": the caller's place, not one inside the facade.
    for (int i = 0; i < 4; ++i) {
        EXPECT_THAT(lines[lines.size() - 4 + i], StartsWith("LoggingTest:" + std::to_string(line + i) + " "));
    }
}

TEST_F(LoggingTest, LogErrorWritesTheCsvLogWithHeaderOnce)
{
    initUnit();
    LogError(lvError, "first");
    LogError(lvWarning, "second");
    const std::string program = GetAppDisplayNameProc();
    // Six header lines come first, the byte order mark alone on the first of them, and then one
    // row per LogError. The second call adds no new header.
    EXPECT_THAT(ReadLines(csvFile()),
                ElementsAre("\xEF\xBB\xBF", program + " Log File", "", "datetime,level,message",
                            std::string(CsvStamp) + ",Info,Log file started", std::string(CsvStamp) + ",Info," + program,
                            std::string(CsvStamp) + ",Error,first", std::string(CsvStamp) + ",Warning,second"));
    EXPECT_THAT(ReadFile(csvFile()), StartsWith("\xEF\xBB\xBF\r\n"));
    EXPECT_THAT(entries(), ::testing::Contains(Entry("Warn", "second")));

    // With the file gone, the next error has to write the header afresh: six header lines and one
    // row make the seven expected below.
    fs::remove(csvFile());
    LogError(lvNone, "third");
    const auto lines = ReadLines(csvFile());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6], std::string(CsvStamp) + ",**,third");
}

TEST_F(LoggingTest, CsvMessagesAreQuotedOnlyWhereNeeded)
{
    initUnit();
    LogError(lvError, "plain text; no separators");
    LogError(lvError, "a,b");
    LogError(lvError, "say \"hi\"");
    // The second line of this message looks like a row of its own. Quoted, both lines stay inside
    // one field of a single entry.
    LogError(lvError, "line\r\n2000-01-01 00:00:00,Info,forged");
    const std::string text = ReadFile(csvFile());
    EXPECT_THAT(text, HasSubstr(std::string(CsvStamp) + ",Error,plain text; no separators\r\n"));
    EXPECT_THAT(text, HasSubstr(std::string(CsvStamp) + ",Error,\"a,b\"\r\n"));
    EXPECT_THAT(text, HasSubstr(std::string(CsvStamp) + ",Error,\"say \"\"hi\"\"\"\r\n"));
    EXPECT_THAT(text, HasSubstr(std::string(CsvStamp) + ",Error,\"line\r\n2000-01-01 00:00:00,Info,forged\"\r\n"));
    // A lone line feed is enough to need quotes; it takes no carriage return.
    EXPECT_EQ(CsvField("x\ny"), "\"x\ny\"");
}

TEST_F(LoggingTest, CsvEntryWithAnException)
{
    initUnit();
    try {
        throw Exception("disk full");
    } catch (const std::exception& e) {
        LogError(lvError, "save failed", e);
    }
    // As a signed 32-bit number 0x80070005 is -2147024891; the row below shows the code in both
    // forms.
    const EOleException ole("denied", static_cast<std::int32_t>(0x80070005), "Outlook", "");
    LogError(lvWarning, "call failed", ole);

    const std::string text = ReadFile(csvFile());
    EXPECT_THAT(text, HasSubstr(std::string(CsvStamp) + ",Error,\"save failed disk full\r\n"));
    // The trace puts line breaks into the message, so the whole field is quoted and its closing
    // quote stands on a line of its own.
    EXPECT_THAT(text, HasSubstr("\r\nSystem stack trace:\r\n\"\r\n"));
    EXPECT_THAT(text, HasSubstr(std::string(CsvStamp) + ",Warning,  Outlook - -2147024891 (80070005) - \r\n"));
    EXPECT_THAT(ReadFile(defaultLog()), HasSubstr(Entry("Error", "save failed Exception disk full") + "\r\n" +
                                                  "Stack trace follows:\r\n"));
}

TEST_F(LoggingTest, ErrorLogNameIsAskedOnEveryError)
{
    initUnit();
    const fs::path documents = root() / "home/Documents";
    // Static, so that the lambda can read it without a capture.
    static std::string target;
    target = (documents / "quorvane.log").string();
    GetErrorLogFileNameProc = [] { return target; };
    LogError(lvError, "to documents");
    // A name without a folder is resolved against the folder of the default log, not the current
    // directory.
    GetErrorLogFileNameProc = [] { return std::string("relative.log"); };
    LogError(lvError, "beside the default log");
    EXPECT_THAT(ReadLines(documents / "quorvane.log").back(), HasSubstr("to documents"));
    EXPECT_THAT(ReadLines(logsFolder() / "relative.log").back(), HasSubstr("beside the default log"));
    EXPECT_FALSE(fs::exists(csvFile()));
}

TEST_F(LoggingTest, LogObjectsAreSharedByNameIgnoringCase)
{
    initUnit();
    const std::string path = (root() / "shared.log").string();
    TNullLog* a = CreateLog(path, true);
    TNullLog* b = CreateLog((root() / "SHARED.log").string(), true);
    EXPECT_EQ(a, b);
    // Both names lead to one object, which counts its users; each CreateLog needs a ReleaseLog of
    // its own.
    EXPECT_EQ(a->RefCount(), 2);
    ReleaseLog(a);
    EXPECT_EQ(b->RefCount(), 1);
    ReleaseLog(b);
    ReleaseLog(b);  // unknown by now: ignored

    // An empty name still gives an object that can be logged to and released; it has no file
    // behind it.
    TNullLog* null = CreateLog("", true);
    null->logErrorToFile(lvError, "nowhere");
    EXPECT_EQ(null->FileName(), "");
    ReleaseLog(null);

    // appendLog false starts the file again.
    TNullLog* log = CreateLog(path, true);
    log->logErrorToFile(lvInfo, "entry");
    TNullLog* again = CreateLog(path, false);
    // Header and entry made seven lines. Starting again leaves the six of the header, even though
    // the first user still holds the log.
    EXPECT_EQ(ReadLines(path).size(), 6u);
    ReleaseLog(again);
    ReleaseLog(log);
}

TEST_F(LoggingTest, AnUnwritableCsvFileIsDroppedSilently)
{
    initUnit();
    // A folder under the log's name makes opening it fail for every user, root included, which a
    // permission bit would not.
    fs::create_directory(csvFile());
    LogError(lvError, "still in the main log");
    EXPECT_THAT(entries().back(), HasSubstr("still in the main log"));
}

// The chart program and the add-in create the same error log: of processes that find it missing
// at once, one writes the header and every entry of every process follows it, whole.
TEST_F(LoggingTest, ProcessesCreatingTheCsvLogAtOnceLoseNoEntry)
{
    initUnit();
    constexpr int Trials = 20;
    constexpr int Processes = 6;
    constexpr int PerProcess = 2;
    const std::string program = GetAppDisplayNameProc();
    const std::vector<std::string> header = {"\xEF\xBB\xBF",
                                             program + " Log File",
                                             "",
                                             "datetime,level,message",
                                             std::string(CsvStamp) + ",Info,Log file started",
                                             std::string(CsvStamp) + ",Info," + program};
    for (int trial = 0; trial < Trials; ++trial) {
        fs::remove(csvFile());
        // The children wait on the pipe until the parent closes it, so that they start together.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < Processes; ++p) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                // The read returns with nothing once no process holds the writing end any more.
                // That is why each child closes its own copy first; a copy left open would keep
                // them all waiting.
                char byte;
                (void)::read(start[0], &byte, 1);
                // The child leaves through _exit afterwards, so it does not go on into the checks
                // and the clean-up of the test it was forked from.
                for (int i = 0; i < PerProcess; ++i)
                    LogError(lvError, "entry " + std::to_string(p) + "-" + std::to_string(i));
                ::_exit(0);
            }
            children.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const auto lines = ReadLines(csvFile());
        // Six header lines and 6 * 2 entries: 18 lines. A second header or a lost row changes the
        // count.
        ASSERT_EQ(lines.size(), header.size() + Processes * PerProcess) << "trial " << trial;
        EXPECT_TRUE(std::equal(header.begin(), header.end(), lines.begin())) << "trial " << trial;
        std::vector<std::string> entries(lines.begin() + static_cast<std::ptrdiff_t>(header.size()),
                                         lines.end());
        // The order in which the processes get to write is open, so the rows are sorted and then
        // looked up one by one.
        std::sort(entries.begin(), entries.end());
        for (int p = 0; p < Processes; ++p)
            for (int i = 0; i < PerProcess; ++i)
                EXPECT_TRUE(std::binary_search(
                    entries.begin(), entries.end(),
                    std::string(CsvStamp) + ",Error,entry " + std::to_string(p) + "-" + std::to_string(i)))
                    << "trial " << trial << ": entry " << p << "-" << i;
    }
    // The log's creation must leave no file behind whose name is the log's with a dot in front.
    for (const auto& entry : fs::directory_iterator(tempFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".quorvane.log")) << entry.path();
}

// A full disk (the file size limit, with its signal ignored, fails a write as one does) takes
// part of an entry: that part is cut off again, so no partial row is glued to the next entry; a
// log that cannot be created at all leaves no file and no half header.
TEST_F(LoggingTest, AFullDiskLeavesNoPartialCsvRow)
{
    initUnit();
    TNullLog* log = CreateLog(csvFile().string(), true);
    log->logErrorToFile(lvError, "before");
    const auto size = fs::file_size(csvFile());

    // The limit leaves room for 20 bytes, which is the 19 characters of the time stamp and one
    // comma, so the write breaks off inside the row.
    std::optional<test::ScopedFullDisk> full(std::in_place, size + 20);
    log->logErrorToFile(lvError, "an entry that does not fit " + std::string(100, 'x'));
    const auto afterOne = fs::file_size(csvFile());
    // 16 bytes take the byte order mark and its line end, 5 bytes, but not the title line after
    // them.
    ASSERT_TRUE(full->Resize(16));
    const fs::path other = root() / "other.log";
    TNullLog* unborn = CreateLog(other.string(), true);  // its header does not fit
    // The limit holds for the whole process, so it is lifted before anything else has to be
    // written.
    full.reset();
    ReleaseLog(unborn);
    ReleaseLog(log);

    EXPECT_EQ(afterOne, size) << "the partial row was taken back";
    LogError(lvError, "after");
    const auto lines = ReadLines(csvFile());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], std::string(CsvStamp) + ",Error,before");
    EXPECT_EQ(lines[7], std::string(CsvStamp) + ",Error,after");
    EXPECT_FALSE(fs::exists(other));
    for (const auto& entry : fs::directory_iterator(root().path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".other.log")) << entry.path();
}

TEST_F(LoggingTest, FinalisationLines)
{
    initUnit();
    // The closing line is a debug entry and would be missing at the info level.
    SetLogLevel(llDebug);
    FinalizeLoggingUnit();
    // Gives TearDown a running unit again, since the flag is still set from the first start.
    initUnit();
    const auto lines = entries();
    EXPECT_THAT(lines, ::testing::Contains(Entry("Info", "finalizing logging unit")));
    EXPECT_THAT(lines, ::testing::Contains(Entry("Debug", "logging unit finalized")));
}

}  // namespace
}  // namespace kelvara
