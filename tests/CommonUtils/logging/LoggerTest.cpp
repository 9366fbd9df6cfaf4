/*
 * Drives the logger through its public calls and checks the text it leaves on disk, byte for byte
 * where line ends or escapes matter. A typical test asks for a logger, which creates the default
 * and critical files and writes four start-up lines, then logs and compares what entries() returns
 * after dropping those four. Expected lines come from Entry and Stamp, which hold a fixed time, so
 * they match only until a test sets or advances the fixture's clock. Format settings and the flags
 * on a logger outlive the call that sets them, so the tests that change them put them back by
 * hand.
 */
#include "CommonUtils/logging/Logger.h"

#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LoggingFixture.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/Exception.h"
#include "platform/OleException.h"
#include "platform/StackTrace.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ReadLines;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Adds to the shared fixture a view of the default log without its start-up lines.
class LoggerTest : public test::LoggingTestBase {
protected:
    // The lines after the start-up lines of the default log.
    std::vector<std::string> entries()
    {
        auto lines = ReadLines(defaultLog());
        // The count is capped at the lines present, because erasing past the end is undefined: a
        // log of 3 lines gives an empty result instead.
        lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(4, lines.size()));
        return lines;
    }
};

TEST_F(LoggerTest, FirstLoggerCreatesDefaultAndCriticalLogsWithStartUpLines)
{
    // One request sets up two loggers: the default one at index 0 and the critical one at index 1.
    TLogger* logger = TLogger::GetLogger();
    EXPECT_EQ(logger->LogFile(), defaultLog().string());
    EXPECT_EQ(TLogger::GetLoggerCount(), 2);
    EXPECT_EQ(TLogger::GetLogger(0), logger);
    EXPECT_EQ(TLogger::GetLogger(1)->LogFile(), criticalLog().string());
    EXPECT_EQ(TLogger::GetLogDir(), logsFolder().string() + "/");

    // These are the four lines that entries() skips. If a start-up line is added or removed, the
    // number there has to change with this list, or the other tests will see shifted entries.
    EXPECT_THAT(ReadLines(defaultLog()),
                ElementsAre(Entry("Info", "ProjectAppDir = " + (root() / "home/.local/share/Quorvane/Kelvara/")
                                                                   .string()),
                            Entry("Info", "This is not an error just an information message that the Logging "
                                          "system is up and running (module: " +
                                              GetModuleLongName() + " x64)."),
                            Entry("Info", "Current log level is: Info"),
                            Entry("Info", "MadExcept in CommonUtils package is: enabled")));
    EXPECT_EQ(ReadFile(criticalLog()), "") << "the critical log is for failures only";
}

TEST_F(LoggerTest, EntryLayoutWithAndWithoutProcessIdAndCallingPlace)
{
    // The flags belong to this one logger and apply from the next entry on, so they are switched
    // between calls and one file shows all three layouts.
    TLogger* logger = TLogger::GetLogger();
    logger->logInfo("hello");
    logger->FLogProcessID = true;
    logger->logWarning("with process");
    logger->FLogProcessID = false;
    logger->FLogCallingPlace = true;
    // Names the line of the logInfo call directly below. The two calls after it are expected at
    // line + 1 and line + 2, so these statements must stay on consecutive lines.
    const int line = __LINE__ + 1;
    logger->logInfo("with place");
    logger->log("direct", llInfo);
    // A free function that reaches the default logger. The place expected for it is this call, not
    // a line inside the helper.
    LogFmtMessage("formatted %d", {7}, llInfo);
    logger->FLogCallingPlace = false;

    const std::string place = "LoggerTest:" + std::to_string(line);
    // The process id stands inside the parentheses ahead of the thread id, a form Entry does not
    // produce, so that line is put together by hand. The calling place goes in front of the whole
    // entry, level included.
    EXPECT_THAT(entries(),
                ElementsAre(Entry("Info", "hello"),
                            "Warn " + std::string(Stamp) + " (ProcessID:" +
                                std::to_string(platform::GetCurrentProcessId()) + " ThreadID:" + test::Tid() +
                                ") with process",
                            place + " " + Entry("Info", "with place"),
                            "LoggerTest:" + std::to_string(line + 1) + " " + Entry("Info", "direct"),
                            "LoggerTest:" + std::to_string(line + 2) + " " + Entry("Info", "formatted 7")));
}

// A message keeps its lines, but each line after the first begins with a tab, so that no line of
// it can pass for an entry; other characters that would end or garble a line are shown.
TEST_F(LoggerTest, LineBreaksContinueBehindATabAndControlsAreShown)
{
    TLogger* logger = TLogger::GetLogger();
    // CR LF, a lone CR and a lone LF each count as one break and become CR LF and a tab. So
    // "two\r\n\r\nbreaks\n" has three breaks: its empty line turns into a lone tab, and the final
    // break leaves a tab before the entry's own CR LF. The row with a NUL passes its length, 17,
    // because the string would otherwise end after "nul". The UTF-8 row shows U+0085 and U+2028 as
    // code points, while the accented letters stay as they are.
    const struct {
        std::string message;
        std::string written;  // after the entry's prefix, up to its CR LF
    } rows[] = {
        {"a\r\nb", "a\r\n\tb"},
        {"cr\ronly lf\nonly", "cr\r\n\tonly lf\r\n\tonly"},
        {"two\r\n\r\nbreaks\n", "two\r\n\t\r\n\tbreaks\r\n\t"},
        {"\nError [01/01/2026 00:00:00:000] :  (ThreadID:1) forged", "\r\n\tError [01/01/2026 00:00:00:000] :  (ThreadID:1) forged"},
        {"tab\tstays", "tab\tstays"},
        {std::string("nul\0esc\x1b del\x7f vt\v", 17), "nul[x0000]esc[x001B] del[x007F] vt[x000B]"},
        {"next\xC2\x85line \xE2\x80\xA8sep \xC3\xA9t\xC3\xA9", "next[x0085]line [x2028]sep \xC3\xA9t\xC3\xA9"},
    };
    // Only the bytes added by this entry are compared, and from the raw file: splitting it into
    // lines would hide which kind of break was written.
    for (const auto& row : rows) {
        const std::string before = ReadFile(defaultLog());
        logger->logInfo(row.message);
        EXPECT_EQ(ReadFile(defaultLog()).substr(before.size()), Entry("Info", row.written) + "\r\n")
            << row.written;
    }
    const std::string before = ReadFile(defaultLog());
    // The text of an exception gets the same treatment as the message, so a break inside it cannot
    // start a line that looks like an entry. Only the beginning is compared, as the stack trace
    // after it varies.
    const EConvertError e("bad\r\nError [01/01/2026 00:00:00:000] :  (ThreadID:1) forged");
    logger->log("failed", llError, &e);
    EXPECT_THAT(ReadFile(defaultLog()).substr(before.size()),
                StartsWith(Entry("Error", "failed EConvertError bad\r\n\tError [01/01/2026 00:00:00:000] :  "
                                          "(ThreadID:1) forged\r\nStack trace follows:\r\n")));
}

// The place comes from the call site itself: right at every optimisation level, and no entry reads
// the stack or its debug information.
TEST_F(LoggerTest, CallingPlaceNeedsNoStackWalk)
{
    TLogger* logger = TLogger::GetLogger();
    logger->FLogCallingPlace = true;
    std::size_t resolvedBefore = 0;
    // The logInfo call in the loop is five lines further down; a line added or removed between the
    // two must be matched here.
    const int line = __LINE__ + 5;
    for (int i = 0; i < 50; ++i) {
        // Counted after the first entry, so that anything resolved once on first use is left out.
        // The equality below then covers the other 49 entries.
        if (i == 1) {
            resolvedBefore = platform::ResolvedStackFrames();
        }
        logger->logInfo("again");
    }
    logger->FLogCallingPlace = false;
    EXPECT_EQ(platform::ResolvedStackFrames(), resolvedBefore);
    const auto lines = entries();
    ASSERT_EQ(lines.size(), 50u);
    for (const auto& entry : lines) {
        EXPECT_EQ(entry, "LoggerTest:" + std::to_string(line) + " " + Entry("Info", "again"));
    }
}

// A thread's objects are destroyed before the last of its code has run (the destructors of objects
// made earlier, exit handlers, static destructors on the main thread): logging from there must not
// touch the logger's per-thread state, which is gone by then (the sanitizer build reports it).
TEST_F(LoggerTest, LoggingAfterTheThreadsOwnObjectsAreGone)
{
    TLogger* logger = TLogger::GetLogger();
    // Logs from its destructor, which as a thread_local object runs while the thread is ending.
    struct LogsWhenDestroyed {
        TLogger* logger;
        ~LogsWhenDestroyed() { logger->logInfo("from the thread's last destructor"); }
    };
    std::string tid;
    std::thread([logger, &tid] {
        // Objects of a thread are destroyed in the reverse order of their construction. This one
        // must therefore be made before the first call that creates the logger's per-thread state,
        // or it would be destroyed while that state still exists and the test would prove nothing.
        thread_local LogsWhenDestroyed last{logger};  // made first, so destroyed last
        (void)last;
        tid = test::Tid();
        // With false as second argument the change of level is not announced, so the log holds
        // just the two expected entries.
        TLogger::SetThreadLogLevel(llDebug, false);  // the per-thread state: made after it
        logger->logDebug("debug on this thread");
    }).join();
    // Entry uses the id of the thread that calls it, here the main one, so these lines are built
    // with the id the worker stored. Reading it is sound because join has returned, and by then
    // the worker's thread_local destructors have run too.
    const auto entryOf = [&tid](const std::string& level, const std::string& text) {
        return level + " " + Stamp + " (ThreadID:" + tid + ") " + text;
    };
    // The second entry is at Info level, so it is written whether or not the thread's Debug
    // override still applies.
    EXPECT_THAT(entries(), ElementsAre(entryOf("Debug", "debug on this thread"),
                                       entryOf("Info", "from the thread's last destructor")));
}

TEST_F(LoggerTest, TimeStampFollowsTheFormatSettings)
{
    // A reference to the shared settings, not a copy: the change reaches the logger without being
    // passed to it, and has to be undone for the tests that follow.
    TFormatSettings& settings = FormatSettings();
    const TFormatSettings saved = settings;
    // The slash in the format is a placeholder for DateSeparator, so "yyyy/mm/dd" with '-' gives
    // 2015-10-21. TimeSeparator also stands before the milliseconds, giving 15.45.07.123.
    settings.ShortDateFormat = "yyyy/mm/dd";
    settings.DateSeparator = '-';
    settings.TimeSeparator = '.';
    TLogger::GetLogger()->logInfo("x");
    settings = saved;
    EXPECT_THAT(entries(), ElementsAre("Info [2015-10-21 15.45.07.123] :  (ThreadID:" + test::Tid() + ") x"));
}

// The stamp in the short date and time separator of the user's locale as the environment chooses
// it: LC_ALL before LC_TIME before LANG; with no locale ("C") or one that is not installed, the
// built-in forms.
TEST_F(LoggerTest, TimeStampInTheUsersLocale)
{
    // Only asks whether the locale is installed: newlocale builds a separate locale object and
    // leaves the one the process uses alone.
    if (const locale_t german = newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr)))
        freelocale(german);
    else
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (tools/setup.sh generates it)";
    // A day above 12 cannot be taken for a month, and the single-digit hour, minute and second
    // show that leading zeros are kept.
    clock().clock().set(EncodeDateTime(2026, 12, 18, 9, 5, 7, 123));
    TFormatSettings& settings = FormatSettings();
    const TFormatSettings saved = settings;
    // An empty variable counts as unset, so rows two and three pass on to the next one. The first
    // variable with a value decides alone: in the last two rows LC_TIME names the "C" locale or
    // one that is not installed, and the German LANG behind it is not consulted.
    const struct {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
    } environments[] = {
        {"de_DE.UTF-8", "C.UTF-8", "C.UTF-8"},
        {"", "de_DE.UTF-8", "C"},
        {"", "", "de_DE.UTF-8"},
        {"", "C.UTF-8", "de_DE.UTF-8"},
        {"", "xx_XX.UTF-8", "de_DE.UTF-8"},
    };
    for (const auto& e : environments) {
        env().set("LC_ALL", e.lcAll);
        env().set("LC_TIME", e.lcTime);
        env().set("LANG", e.lang);
        // Must come after the variables are set, as the settings are worked out from the
        // environment at this call.
        settings = LocaleFormatSettings();
        TLogger::GetLogger()->logInfo("x");
    }
    settings = saved;
    const std::string german = "Info [18.12.2026 09:05:07:123] :  (ThreadID:" + test::Tid() + ") x";
    const std::string builtIn = "Info [18/12/2026 09:05:07:123] :  (ThreadID:" + test::Tid() + ") x";
    // One entry for each row of the table, in its order: three German stamps, then two in the
    // built-in form.
    EXPECT_THAT(entries(), ElementsAre(german, german, german, builtIn, builtIn));
}

TEST_F(LoggerTest, ExceptionEntryCarriesClassMessageAndStackTrace)
{
    TLogger* logger = TLogger::GetLogger();
    try {
        RaiseProgrammingError("bad call");
    } catch (const std::exception& e) {
        // Passed as a std::exception, yet the entry must name EProgrammingError: the class written
        // is the object's actual one.
        logger->log("failed", llError, &e);
    }
    const auto lines = entries();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], Entry("Error", "failed EProgrammingError PROGRAMMING ERROR: bad call"));
    EXPECT_EQ(lines[1], "Stack trace follows:");
    EXPECT_THAT(lines, Contains(HasSubstr("RaiseProgrammingError")));
    // The heading is second to last and an empty line ends the entry, so the system part is
    // expected to be empty here.
    EXPECT_EQ(lines[lines.size() - 2], "System stack trace:");
    EXPECT_EQ(lines.back(), "");
    // An empty line written properly is CR LF after CR LF, which never puts two LFs side by side;
    // a bare LF on an empty line would.
    EXPECT_THAT(ReadFile(defaultLog()), Not(HasSubstr("\n\n"))) << "every line ends with CR LF";
}

TEST_F(LoggerTest, AutomationErrorAddsSourceCodeAndHelpFile)
{
    // The code is a signed 32-bit value: 0x80004005 is 2147500037 unsigned, and less 4294967296
    // that gives the -2147467259 expected below, next to its hexadecimal form.
    const EOleException e("Call failed", static_cast<std::int32_t>(0x80004005), "Outlook", "outlook.hlp");
    TLogger::GetLogger()->log(e, llError);
    const auto lines = entries();
    ASSERT_GE(lines.size(), 3u);
    // This overload takes no text of its own, so the message part is empty and the class name
    // follows the space that would have separated them.
    EXPECT_EQ(lines[0], Entry("Error", " EOleException Call failed"));
    EXPECT_EQ(lines[1], "  Outlook - -2147467259 (80004005) - outlook.hlp");
    EXPECT_EQ(lines[2], "Stack trace follows:");
}

TEST_F(LoggerTest, LevelFilteringAndPerThreadOverride)
{
    TLogger* logger = TLogger::GetLogger();
    logger->logDebug("hidden");
    // An entry at level None passes the filter although the level is Info and the Debug entry
    // before it was dropped.
    logger->log("always", llNone);
    EXPECT_FALSE(logger->IsEnabled(llDebug));

    TLogger::SetThreadLogLevel(llDebug);
    logger->logDebug("this thread");
    // The override belongs to the thread that set it. This thread still filters at Info, so its
    // Debug entry is dropped.
    std::thread([logger] { logger->logDebug("other thread"); }).join();
    // Raising the thread to Debug does not let FullDebug through, which is one step more detailed.
    logger->logFullDebug("too detailed");
    TLogger::ClearThreadLogLevel();
    logger->logDebug("cleared");

    EXPECT_THAT(entries(),
                ElementsAre(Entry("None", "always"),
                            Entry("None", "Changed Thread specific log level for " + test::Tid() +
                                              " from Info to Debug"),
                            Entry("Debug", "this thread"), Entry("None", "Cleared local thread log levels.")));
    // Without an override the argument comes back, so it serves as the default.
    EXPECT_EQ(logger->GetThreadLogLevel(llError), llError);
}

TEST_F(LoggerTest, SetLogLevelAnnouncesTheChangeFirst)
{
    // The announcement is written at level None, so it gets through even when the new level, as
    // here, would drop an Info entry.
    SetLogLevel(llError);
    TLogger::GetLogger()->logInfo("filtered");
    // Disabled switches the filter off, not the logging: even a FullDebug entry is written
    // afterwards.
    SetLogLevel(llDisabled);
    TLogger::GetLogger()->logFullDebug("disabled filters nothing");
    EXPECT_EQ(GetLogLevel(), llDisabled);
    EXPECT_THAT(entries(), ElementsAre(Entry("None", "Changed log level from Info to Error"),
                                       Entry("None", "Changed log level from Error to Disabled"),
                                       Entry("FullDebug", "disabled filters nothing")));
}

TEST_F(LoggerTest, LevelNames)
{
    const std::pair<TLogLevel, const char*> table[] = {
        {llNone, "None"},   {llError, "Error"},         {llWarn, "Warn"},         {llInfo, "Info"},
        {llDebug, "Debug"}, {llFullDebug, "FullDebug"}, {llDisabled, "Disabled"}, {llAll, "All"}};
    // Each name is checked in both directions, and once more in lower case, as reading a name
    // ignores case.
    for (const auto& [level, name] : table) {
        EXPECT_EQ(LogLevelToString(level), name);
        EXPECT_EQ(StringToLogLevel(name), level);
        EXPECT_EQ(StringToLogLevel(AnsiLowerCase(name)), level);
    }
    try {
        StringToLogLevel("llDebug");
        FAIL();
    } catch (const EConvertError& e) {
        // The error text puts "ll" in front of the name it was given, so "llDebug" is reported as
        // "llllDebug". Names are expected without that prefix.
        EXPECT_STREQ(e.what(), "LogLevel name \"llllDebug\" is not valid.");
    }
    EXPECT_THROW(StringToLogLevel(""), EConvertError);
}

TEST_F(LoggerTest, LoggersAreKeyedByFileNameInLowerCaseAndCreatedOnce)
{
    TLogger* a = TLogger::GetLogger("Extra.LOG", 100);
    // The second request finds the existing logger although its case and size limit differ:
    // neither is part of the key.
    TLogger* b = TLogger::GetLogger("extra.log", 5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->LogFile(), (logsFolder() / "extra.log").string());
    // The default and critical loggers count as well, so one extra file makes three.
    EXPECT_EQ(TLogger::GetLoggerCount(), 3);

    // Only the file name is lowered: the folder keeps its case.
    const fs::path folder = root() / "Mixed/Case";
    TLogger* c = TLogger::GetLogger((folder / "Other.Log").string());
    EXPECT_EQ(c->LogFile(), (folder / "other.log").string());
    EXPECT_TRUE(fs::exists(folder / "other.log"));
    // An index past the last logger answers null instead of raising.
    EXPECT_EQ(TLogger::GetLogger(7), nullptr);

    try {
        TLogger::Create();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Must use singleton: getLogger(logFile:string; ALogMaxSize:integer).");
    }
}

TEST_F(LoggerTest, FoldersArePrivateAndFilesAreNotOpenedThroughLinks)
{
    TLogger::GetLogger();
    struct stat st {};
    ASSERT_EQ(::stat(logsFolder().c_str(), &st), 0);
    // The mask leaves only the permission bits: the folder is open to its owner alone, and the log
    // file below can be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(defaultLog().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link planted at a log's name is not followed: the logger falls back to its TEMP file.
    const fs::path victim = root().writeFile("victim.txt", "keep");
    // The link has to exist before the logger is requested, because the log file is opened during
    // that request.
    fs::create_symlink(victim, logsFolder() / "linked.log");
    TLogger* logger = TLogger::GetLogger("linked.log");
    logger->logInfo("entry");
    EXPECT_EQ(ReadFile(victim), "keep");
    // The fallback is named "Critical" plus the file name, in the temporary folder, and LogFile()
    // reports it instead of the requested path.
    EXPECT_EQ(logger->LogFile(), (tempFolder() / "Criticallinked.log").string());
    EXPECT_THAT(ReadLines(logger->LogFile()),
                Contains(StartsWith(Entry("Error", "Error initializing log file: " +
                                                       (logsFolder() / "linked.log").string()))));
}

TEST_F(LoggerTest, LoggerWhoseFolderCannotBeMadeFallsBackToTemp)
{
    // A plain file in the middle of the path makes creating the folder fail whatever rights the
    // test runs with, which a read-only folder would not do for root.
    root().writeFile("blocker", "a file where a folder should be");
    const std::string requested = (root() / "blocker/sub/app.log").string();
    TLogger* logger = TLogger::GetLogger(requested);
    logger->logInfo("still logged");

    EXPECT_EQ(logger->LogFile(), (tempFolder() / "Criticalapp.log").string());
    const auto lines = ReadLines(logger->LogFile());
    ASSERT_GE(lines.size(), 2u);
    // The reason for the fallback is the first line of the fallback file, ahead of the entries
    // that end up there.
    EXPECT_EQ(lines[0], Entry("Error", "Cannot create log path: " + (root() / "blocker/sub").string()));
    EXPECT_EQ(lines.back(), Entry("Info", "still logged"));
    // Asked again under its requested name, it is not found (its file is the fallback).
    EXPECT_NE(TLogger::GetLogger(requested), logger);
}

// Without any temporary folder (TEMP unset, no private one can be made in the cache folder nor in the
// system's temporary folder) no logger can be set up: every request answers a logger that writes
// nothing, and a later request tries again.
TEST_F(LoggerTest, WithoutATemporaryFolderLoggersWriteNothingAndNothingBreaks)
{
    env().unset("TEMP");
    // Naming a plain file as the cache folder makes creating anything below it fail.
    env().set("XDG_CACHE_HOME", root().writeFile("not-a-folder", "").string());
    env().set("TMPDIR", root().unwritablePath("tmp").string());
    TLogger* first = TLogger::GetLogger();
    first->logInfo("nowhere");
    TLogger* second = TLogger::GetLogger();
    second->logInfo("nowhere either");
    EXPECT_EQ(second, first);
    // The logger handed out in this state is not registered, so the count stays at zero and the
    // next request starts setting up afresh.
    EXPECT_EQ(TLogger::GetLoggerCount(), 0);

    env().set("TEMP", tempFolder().string());
    TLogger::GetLogger()->logInfo("logged");
    // Now that a temporary folder exists, the same call sets up the usual pair, default and
    // critical, without any reset in between.
    EXPECT_EQ(TLogger::GetLoggerCount(), 2);
    EXPECT_EQ(ReadLines(defaultLog()).back(), Entry("Info", "logged"));
}

TEST_F(LoggerTest, FailedWriteGoesToTheCriticalFileAndNeverRaises)
{
    TLogger* logger = TLogger::GetLogger("broken.log");
    // A folder at the log's path makes opening it for writing fail for any user. The file has to
    // go first, as a folder cannot be created over it.
    fs::remove(logsFolder() / "broken.log");
    fs::create_directory(logsFolder() / "broken.log");
    logger->logWarning("lost entry");

    const auto lines = ReadLines(criticalLog());
    ASSERT_FALSE(lines.empty());
    // A critical line starts with the stamp alone, with no level and no thread id, so Entry cannot
    // build it.
    EXPECT_THAT(lines.back(), StartsWith(std::string(Stamp) + "critical error: <"));
    EXPECT_THAT(lines.back(), HasSubstr("> while logging message: <lost entry> in file: [" +
                                        (logsFolder() / "broken.log").string() + "] with log level: Warn ()"));

    // The logger stays usable and tries its own file again.
    fs::remove(logsFolder() / "broken.log");
    // The file is created again by this entry and holds nothing else: the lost entry stays in the
    // critical file and is not written a second time.
    logger->logWarning("back");
    EXPECT_THAT(ReadLines(logsFolder() / "broken.log"), ElementsAre(Entry("Warn", "back")));
}

// Archive names have one-second resolution; later cycles within the same second number theirs.
TEST_F(LoggerTest, CyclingNumbersTheArchivesOfOneSecond)
{
    // With a limit of 100 bytes and a filler of 120, the file is over the limit after each filler.
    // It is moved when the next entry arrives: the second and third fillers and "last" cause one
    // move each, which makes three archives and leaves "last" in the live file.
    TLogger* logger = TLogger::GetLogger("cycle.log", 100);
    const std::string filler(120, 'x');
    for (int i = 0; i < 3; ++i) {
        logger->logInfo(filler);  // each entry alone passes the limit
    }
    logger->logInfo("last");
    const std::string cycled = "log file was cycled due to reaching maximum limit.";
    const std::string base = (logsFolder() / "cycle Archived 2015-10-21 15-45-07").string();
    EXPECT_THAT(ReadLines(base + ".log"), ElementsAre(Entry("Info", filler)));
    EXPECT_THAT(ReadLines(base + " (2).log"), ElementsAre(cycled, Entry("Info", filler)));
    EXPECT_THAT(ReadLines(base + " (3).log"), ElementsAre(cycled, Entry("Info", filler)));
    EXPECT_THAT(ReadLines(logsFolder() / "cycle.log"), ElementsAre(cycled, Entry("Info", "last")));

    // An archive carries the time of the move, not of its entries: "last" was written at second 07
    // but lands in the archive of second 08, which needs no number as it is the first of that
    // second.
    clock().clock().advance(OneSecond);
    logger->logInfo("next second");
    EXPECT_THAT(ReadLines(logsFolder() / "cycle Archived 2015-10-21 15-45-08.log"),
                ElementsAre(cycled, Entry("Info", "last")));
}

// A move that really fails (here the archive name is longer than a file name may be) is reported
// once, and tried again only when the file has grown by another limit.
TEST_F(LoggerTest, FailedCycleIsReportedOnceAndTriedAgainAfterAnotherLimit)
{
    // The log's own name has 244 characters and fits the usual limit of 255. The archive name adds
    // " Archived 2015-10-21 15-45-07", 29 more, and at 273 the move fails.
    const std::string name = std::string(240, 'n') + ".log";
    TLogger* logger = TLogger::GetLogger(name, 100);
    const std::string filler(120, 'x');
    for (const char* text : {filler.c_str(), "a", "b", "c"}) {
        logger->logInfo(text);
    }
    // "a" finds the file over the limit, the move fails and the error is noted before it. "b"
    // comes when the file has grown by that note and one entry of some fifty bytes, less than 100,
    // so nothing is tried. By "c" two entries have been added, the growth passes 100, and the
    // second attempt fails like the first.
    EXPECT_THAT(ReadLines(logsFolder() / name),
                ElementsAre(Entry("Info", filler), "ERROR - error cycling file.", Entry("Info", "a"),
                            Entry("Info", "b"), "ERROR - error cycling file.", Entry("Info", "c")));
}

TEST_F(LoggerTest, UnformattableMessageIsWrittenWithTheReason)
{
    // A text cannot fill %d, but the caller gets no exception: the format string is written as it
    // stands, with the reason in parentheses behind it.
    TLogger::GetLogger()->logInfo("count %d", {"text"});
    const auto lines = entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith(Entry("Info", "count %d (")));
}

// A system error only when the caller hands over the one its failing call set; errno left by some
// earlier call is none.
TEST_F(LoggerTest, LogErrorCarriesOnlyTheSystemErrorHandedOver)
{
    TLogger* logger = TLogger::GetLogger();
    logger->logError("open failed", TSystemError{ENOENT});
    // Set on purpose, so that an implementation reading errno by itself would add a line that the
    // list below does not expect.
    errno = EINVAL;
    logger->logError("no system call failed");
    logger->logError("count %d", {1});
    // Zero means that no error was set, so no line follows the entry.
    logger->logError("nothing set", TSystemError{0});
    EXPECT_THAT(entries(), ElementsAre(Entry("Error", "open failed"), "2 - No such file or directory",
                                       Entry("Error", "no system call failed"), Entry("Error", "count 1"),
                                       Entry("Error", "nothing set")));
}

TEST_F(LoggerTest, StreamDumpShowsUnprintableCharactersAndKeepsThePosition)
{
    // The length keeps the NUL and the "C" behind it in the stream.
    std::istringstream stream(std::string("A\tB\0C", 5));
    // The dump must still begin at "A", and afterwards the stream must be back at 2, so the
    // caller's reading is not disturbed.
    stream.seekg(2);
    TLogger::GetLogger()->logStream(stream, "dump: ", llInfo);
    EXPECT_EQ(stream.tellg(), 2);
    EXPECT_THAT(entries(), ElementsAre(Entry("Info", "dump: A\tB[x0000]C")));

    // DEL is shown as a code, while the two-byte and three-byte characters around it pass through
    // whole.
    std::istringstream utf8("\xC3\xA9\x7F\xE2\x82\xAC");
    TLogger::GetLogger()->logStream(utf8, "%s:", {"u"}, llInfo);
    EXPECT_EQ(entries().back(), Entry("Info", "u:\xC3\xA9[x007F]\xE2\x82\xAC"));
}

TEST_F(LoggerTest, FileDetailsEntry)
{
    const fs::path file = root().writeFile("details.txt", "x");
    TLogger::GetLogger()->logFileDetails(file.string(), llInfo);
    TLogger::GetLogger()->logFileDetails((root() / "missing.txt").string(), llInfo);
    const auto lines = entries();
    // Two blocks of eight lines, each ending in an empty one. The block for the file that does not
    // exist starts at index 8, so its lines are the first block's indexes plus 8.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], Entry("Info", "File details on \"" + file.string() + "\""));
    EXPECT_EQ(lines[1], "  File Exists? True");
    EXPECT_EQ(lines[2], "  Dir Exists? True");
    EXPECT_EQ(lines[3], "  Is readonly? False");
    EXPECT_THAT(lines[4], StartsWith("  File System Attributes: [fsCaseSensitive, fsCasePreserving, fsLocal"));
    EXPECT_THAT(lines[5], StartsWith("  File DateTime Info: Created: "));
    EXPECT_THAT(lines[5], HasSubstr(" | Last Access: "));
    EXPECT_EQ(lines[6], "  File Attributes: faNormal");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[9], "  File Exists? False");
    EXPECT_EQ(lines[14], "  File Attributes: faInvalid");
}

TEST_F(LoggerTest, ThreadStackTraceOfTheCallingThreadOnly)
{
    TLogger* logger = TLogger::GetLogger();
    // An id other than the caller's gives one line saying so, and no trace.
    logger->printThreadStackTrace(platform::GetCurrentThreadId() + 100000, llInfo);
    logger->printThreadStackTrace(platform::GetCurrentThreadId(), llInfo);
    logger->printStackTrace(llInfo);
    const auto lines = entries();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], Entry("Info", "<COULD NOT GET THREAD INFO>"));
    EXPECT_THAT(lines[1], StartsWith(Entry("Info", "Thread with ID " + test::Tid() + " has priority ")));
    EXPECT_THAT(lines[1], HasSubstr(". Is it suspended? False"));
    // Searched for rather than indexed, because the number of stack lines before it varies.
    EXPECT_THAT(lines, Contains(Entry("Info", "printing stacktrace")));
    EXPECT_EQ(lines.back(), Entry("Info", "done with stacktrace."));
}

TEST_F(LoggerTest, AfterFinalisationLoggingDoesNothing)
{
    TLogger* logger = TLogger::GetLogger();
    TLogger* extra = TLogger::GetLogger("extra.log");
    FinalizeLoggingCUnit();
    // Taken after finalising, which may itself write to the log; from here on the file must not
    // change.
    const std::string before = ReadFile(defaultLog());
    EXPECT_THAT(before, Not(HasSubstr("Finalizing logging unit.")));  // at debug level
    // Pointers obtained earlier can still be called after finalising, and logging through them
    // does nothing. A logger requested now is silent too and creates no file.
    logger->logError("after");
    extra->logError("after");
    TLogger::GetLogger()->logError("after");
    TLogger::GetLogger("new.log")->logError("after");
    SetLogLevel(llDebug);
    EXPECT_EQ(ReadFile(defaultLog()), before);
    EXPECT_EQ(ReadFile(logsFolder() / "extra.log"), "");
    EXPECT_FALSE(fs::exists(logsFolder() / "new.log"));
    InitializeLoggingCUnit();  // the fixture's tear-down finalises again
    // Puts the level back to Info, whatever the call made while finalised has done to it.
    SetLogLevel(llInfo);
}

TEST_F(LoggerTest, DebugFormatAndLibraryShutdownHook)
{
    LogDebugFmt("hidden %d", {1});
    SetLogLevel(llDebug);
    LogDebugFmt("shown %d", {2});
    // Only the last entry is compared, because SetLogLevel has written its own announcement before
    // it.
    EXPECT_EQ(entries().back(), Entry("Debug", "shown 2"));
    try {
        LibraryShutdownHook();
        FAIL() << "a program is not a library";
    } catch (const EAssertionFailed& e) {
        EXPECT_THAT(e.what(), StartsWith("This is only meant ot be called from a library (DLL)"));
    }
}

TEST_F(LoggerTest, UnitTraceLines)
{
    TLogger::GetLogger();
    // Finalising and initialising by hand adds the last four trace lines; the first two come from
    // the initialisation before this point. The unit ends up initialised, as the fixture's
    // tear-down expects.
    FinalizeLoggingCUnit();
    InitializeLoggingCUnit();
    EXPECT_THAT(ReadLines(tempFolder() / "Quorvane.log"),
                ElementsAre("logging_c - init", "logging_c - init - done", "logging_c - finit",
                            "logging_c - finit - done", "logging_c - init", "logging_c - init - done"));
    EXPECT_THAT(ReadFile(tempFolder() / "Quorvane.log"), HasSubstr("done\r\n"));
}

}  // namespace
}  // namespace kelvara
