// A logging set-up for tests: every folder in a temporary root, a clock standing at
// 21 October 2015 15:45:07.123 UTC in a UTC machine zone, and the logging unit initialised afresh.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/DateTime.h"
#include "platform/TextCase.h"
#include "platform/ThreadId.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara::test {

inline std::string Tid()
{
    return std::to_string(platform::GetCurrentThreadId());
}

// Runs body(i) for i from 0 to count - 1, each on a thread of its own, all at once; waits for all.
template <class F>
void RunThreads(int count, F body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back(body, i);
    }
    for (auto& t : threads) {
        t.join();
    }
}

class LoggingTestBase : public TempEnvironmentTest {
protected:
    static constexpr const char* Stamp = "[21/10/2015 15:45:07:123] : ";

    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        clock_ = std::make_unique<ScopedFixedClock>(EncodeDateTime(2015, 10, 21, 15, 45, 7, 123));
        zone_ = std::make_unique<ScopedMachineZone>("UTC");
        DataFileLocatorInitialization();
        GetCompanyNameProc = [] { return std::string("Quorvane"); };
        GetProductNameProc = [] { return std::string("Kelvara"); };
        InitializeLoggingCUnit();
    }

    void TearDown() override
    {
        TLogger::ClearThreadLogLevel();
        FinalizeLoggingCUnit();
        SetLogLevel(llInfo);  // writes nothing once finalised
        DataFileLocatorInitialization();
        zone_.reset();
        clock_.reset();
        TempEnvironmentTest::TearDown();
    }

    std::filesystem::path logsFolder() { return root() / "home/.local/share/Quorvane/Kelvara/logs"; }
    std::filesystem::path defaultLog() { return logsFolder() / "quorvane.log"; }
    std::filesystem::path tempFolder() { return root() / "temp"; }
    std::filesystem::path criticalLog()
    {
        return tempFolder() / AnsiLowerCase("Quorvane_Logger_Critical_" +
                                        std::filesystem::path(GetModuleLongName()).stem().string() + ".log");
    }

    // "Level [stamp] :  (ThreadID:n) text", the layout of every plain entry.
    static std::string Entry(const std::string& level, const std::string& text)
    {
        return level + " " + Stamp + " (ThreadID:" + Tid() + ") " + text;
    }

    ScopedFixedClock& clock() { return *clock_; }

    // The messages of the default log's entries that begin with prefix, in the order written; a
    // message of several lines with its continuation lines as written ("\r\n\t" before each).
    std::vector<std::string> loggedMessages(const std::string& prefix)
    {
        std::vector<std::string> found;
        bool inFound = false;
        for (const std::string& line : ReadLines(defaultLog())) {
            if (line.starts_with('\t')) {
                if (inFound) {
                    found.back() += "\r\n" + line;
                }
                continue;
            }
            const auto at = line.find(") " + prefix);
            inFound = at != std::string::npos;
            if (inFound) {
                found.push_back(line.substr(at + 2));
            }
        }
        return found;
    }

private:
    std::unique_ptr<ScopedFixedClock> clock_;
    std::unique_ptr<ScopedMachineZone> zone_;
};

}  // namespace kelvara::test
