// Several threads logging at once, changing levels, cycling and failing, run under ThreadSanitizer.
#include <atomic>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "support/LoggingFixture.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test::RunThreads;

// Starts both logging units for each test and shuts them down in reverse order.
class LoggerConcurrencyTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        DataFileLocatorInitialization();
        GetProductNameProc = [] { return std::string("Kelvara"); };
        InitializeLoggingCUnit();
        InitializeLoggingUnit();
    }

    void TearDown() override
    {
        FinalizeLoggingUnit();
        FinalizeLoggingCUnit();
        // The level is global and the tests change it, so it is set back for whatever runs next.
        SetLogLevel(llInfo);
        DataFileLocatorInitialization();
        TempEnvironmentTest::TearDown();
    }

    fs::path logsFolder() { return fs::path(TLogger::GetLogDir()); }
};

// Every entry of every thread arrives whole, in the live file or one of its archives, while the
// file cycles every few entries and the levels change under the writers.
TEST_F(LoggerConcurrencyTest, EntriesStayWholeWhileCyclingAndChangingLevels)
{
    constexpr int Threads = 6;
    constexpr int PerThread = 300;
    // The small size limit makes the file cycle while the threads are still writing.
    TLogger* logger = TLogger::GetLogger("busy.log", 4096);

    RunThreads(Threads, [logger](int t) {
        // The thread's own level wins over the global one. The debug count below relies on this,
        // since the global level keeps changing.
        TLogger::SetThreadLogLevel(t % 2 ? llDebug : llWarn, false);
        for (int i = 0; i < PerThread; ++i) {
            // An entry with llNone is written at whatever level is set, so none of these may be
            // missing at the end.
            logger->log("entry %d-%d", {t, i}, llNone);
            logger->logDebug("debug %d-%d", {t, i});  // written only by the odd threads
            LogInfo("facade");
            // Rounds 0, 100 and 200 set the global level to debug, and 50, 150 and 250 to info.
            // Fetching the side loggers adds traffic on the shared registry at the same time.
            if (i % 50 == 0) {
                SetLogLevel(i % 100 ? llInfo : llDebug);
                TLogger::GetLogger("side" + std::to_string(i % 3) + ".log")->logWarning("side");
            }
        }
        TLogger::ClearThreadLogLevel();
    });

    // Lines end in CR and LF and getline removes only the LF, hence the "\r" at the end of the
    // pattern.
    const std::regex entry(R"(^(None|Debug) \[[^\]]+\] :  \(ThreadID:\d+\) (entry|debug) (\d+)-(\d+)\r$)");
    int entries = 0, debugs = 0, archives = 0;
    for (const auto& file : fs::directory_iterator(logsFolder())) {
        const std::string name = file.path().filename().string();
        // The prefix takes in the live file and its archives and leaves out the side logs and the
        // default log.
        if (name.rfind("busy", 0) != 0) {
            continue;
        }
        archives += name != "busy.log";
        std::istringstream in(test::ReadFile(file.path()));
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, entry)) {
                (m[2] == "entry" ? entries : debugs)++;
                // "None" belongs to "entry" and "Debug" to "debug"; another pairing would mean
                // that two entries had run together.
                EXPECT_EQ(m[1] == "None", m[2] == "entry") << line;
            } else {
                // Only the logger's own notices may stand between the entries, so a torn entry
                // fails here.
                EXPECT_TRUE(line == "log file was cycled due to reaching maximum limit.\r" ||
                            line == "ERROR - error cycling file.\r" ||
                            line.find("Changed Thread specific log level") != std::string::npos ||
                            line.find("Cleared local thread log levels.") != std::string::npos)
                    << name << ": " << line;
            }
        }
    }
    // 6 threads with 300 entries each make 1800. Debug lines come only from the three odd threads,
    // which makes 900.
    EXPECT_EQ(entries, Threads * PerThread);
    EXPECT_EQ(debugs, Threads / 2 * PerThread);
    EXPECT_GE(archives, 1);
}

// A thread that holds the registry lock and logs to a logger (a level change announces itself)
// must not deadlock with a thread whose failed write to that logger goes to the critical file.
TEST_F(LoggerConcurrencyTest, FailedWritesDoNotDeadlockWithTheRegistry)
{
    TLogger* broken = TLogger::GetLogger("broken.log");
    // A folder takes the place of the log file after the logger was made, so each later write to
    // it fails.
    fs::remove(logsFolder() / "broken.log");
    fs::create_directory(logsFolder() / "broken.log");

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 4; ++i) {
            broken->logError("cannot be written");
        }
        done = true;
    });
    std::thread registry([&] {
        // The other two threads go on until the writer has finished, so each of its failing writes
        // meets them. A deadlock would show as a test that never ends.
        while (!done) {
            TLogger::SetAllThreadsLogLevel(llDebug, true);
            TLogger::GetLogger("another.log")->logInfo("x");
            TLogger::ClearThreadLogLevel();
        }
    });
    std::thread errors([&] {
        for (int i = 0; !done; ++i) {
            LogError(lvError, "csv " + std::to_string(i));
        }
    });
    writer.join();
    registry.join();
    errors.join();
    // The failed writes have to turn up in the critical file, which is read under its lower-case
    // name.
    EXPECT_NE(test::ReadFile(LowerCaseFileName(GetCriticalLogFileName())).find("critical error: <"), std::string::npos);
}

// Finalisation while other threads log: their entries stop, nothing crashes, nothing raises.
TEST_F(LoggerConcurrencyTest, FinalisationWhileOtherThreadsLog)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of the name, as this variable ends with the loop
        // round.
        const std::string name = Format("t%d.log", {t});
        threads.emplace_back([&stop, name] {
            while (!stop) {
                LogInfo("running");
                TLogger::GetLogger(name)->logInfo("running");
                LogError(lvWarning, "warning");
            }
        });
    }
    // The paths are taken while the loggers are still up; after the shutdown only the files are
    // looked at.
    const fs::path defaultLog = TLogger::GetLogger()->LogFile();
    const fs::path t0 = TLogger::GetLogger("t0.log")->LogFile();
    // Gives the threads time to write, so that both files exist when their sizes are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FinalizeLoggingUnit();
    FinalizeLoggingCUnit();
    // The threads keep calling the logger for another 20 ms after the shutdown; equal sizes before
    // and after show that none of those entries was written.
    const auto sizeBefore = fs::file_size(defaultLog);
    const auto t0Before = fs::file_size(t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(fs::file_size(defaultLog), sizeBefore);
    EXPECT_EQ(fs::file_size(t0), t0Before);
    InitializeLoggingCUnit();  // for the fixture's tear-down
    InitializeLoggingUnit();
}

}  // namespace
}  // namespace kelvara
